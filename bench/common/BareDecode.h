#pragma once

#include "Picture.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

// The least libjpeg needs to produce the same pixels as the picture control decodes for
// `request`: the same DCT scale, or the same crop and skipped rows, into one buffer; no error
// handling beyond libjpeg's. The floor the benchmarks measure the program against.
void BareDecode(const std::string& file, const platform::PictureRequest& request,
                std::vector<unsigned char>& pixels);
// The bare decode of `file` once an iteration: the floor's own benchmark, its buffer kept warm.
void BareDecodeEach(benchmark::State& state, const std::string& file,
                    const platform::PictureRequest& request);

// Loads the file of this machine into the control and runs the event loop until its picture is
// shown.
void LoadAndWait(platform::TImage& image, const std::filesystem::path& file);
// Runs the event loop until the control shows what it was last asked for.
void WaitForPicture(platform::TImage& image);
