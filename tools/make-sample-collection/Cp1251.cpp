/*
 * Converts UTF-8 to Windows-1251 through ICU, with a pair of converters opened for each call and
 * closed by their owning pointers, even when an exception is thrown.
 */
#include "Cp1251.h"

#include <memory>
#include <stdexcept>
#include <unicode/ucnv.h>

namespace sample {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("cannot open the converter ") + name);
    }
    return converter;
}

} // namespace

std::string Cp1251FromUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const Converter to = Open("windows-1251");
    const Converter from = Open("UTF-8");
    UErrorCode status = U_ZERO_ERROR;
    // By default ICU substitutes what it cannot convert. The stop callbacks on both sides turn
    // malformed UTF-8 and unmappable characters into a failure status instead.
    ucnv_setFromUCallBack(to.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);

    // One byte per character in the target, so the UTF-8 length is always enough room.
    std::string out(utf8.size(), '\0');
    char* target = out.data();
    const char* source = utf8.data();
    // The whole text goes through in one call, hence reset and flush are both true.
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                   utf8.data() + utf8.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
    if (U_FAILURE(status)) {
        // The message quotes up to 40 bytes, starting 20 before the stop: at 100 it shows bytes 80
        // to 119.
        const auto at = static_cast<std::size_t>(source - utf8.data());
        throw std::runtime_error("text not representable in Windows-1251 near: " +
                                 std::string(utf8.substr(at > 20 ? at - 20 : 0, 40)));
    }
    // Cuts the unused tail: "Бах" takes 6 bytes in UTF-8 but 3 here.
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

} // namespace sample
