/*
 * Makes up the sample items and the text files that list them. SampleItems runs the Add functions
 * through a Builder, then Arrange assigns sizes, extras and a catalogue file by each item's place
 * in its category, and Tweak overrides single items found by name. DbFiles turns the finished
 * items into lines, shuffles each file with a fixed seed and then plants special lines at known
 * places. Everything is deterministic, but places count: inserting or reordering names changes the
 * sizes, files and extras of later items.
 */
#include "SampleCatalogue.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace sample {
namespace {

// These values index the files DbFiles builds from CatalogueFileNames, so they must follow the
// order of that list. The arithmetic in Arrange relies on there being five.
enum File { Soft, Java, Instructions, Midi, Articles };

// Row n - 1 belongs to category n. In categories 4 and 5 the preview is called foto.jpg, the name
// WriteItem also gives the full picture, so the two prefixes must differ there or one picture
// would overwrite the other.
constexpr std::array<CategoryPaths, 19> Paths = {{
    {"Data/Java/Data/", "pic1.jpg", "Data/Java/Data/"},
    {"Data/Java/Data/", "pic1.jpg", "Data/Java/Data/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/MIDI/classical midis/", "foto.jpg", "Data/"},
    {"Data/MIDI/Folk MIDI/", "foto.jpg", "Data/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/Manual/", "Resize of foto.jpg", "Data/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
    {"Data/", "Resize of foto.jpg", "Data/"},
    {"Data/Soft/", "Resize of foto.jpg", "Data/Soft/"},
}};

// The first field of a catalogue line, by category: 10 is "A", 14 is "E" and 19 is "K". "J" is
// skipped, which is what lets DbFiles use it for a line that fits no category.
constexpr std::array<std::string_view, 19> Codes = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G", "H", "I", "K"};

// The catalogue file that holds most of a category's lines; every seventh line goes elsewhere,
// so each list is merged from several files.
constexpr std::array<int, 19> HomeFile = {
    Java, Java,         Java,         Midi, Midi, Midi,     Midi,     Soft,     Soft, Soft,
    Soft, Instructions, Instructions, Soft, Soft, Articles, Articles, Articles, Soft};

// Categories shown only in the wide-list layout get fewer pictures: they are rarely seen.
[[nodiscard]] bool WideListOnly(int category) {
    return category == 7 || category == 9 || category == 15 || category == 18;
}

// True for categories 6, 8, 10, 14, 16, 17 and 19. It reads the path table, so changing a prefix
// there also changes which items Arrange gives a readme.
[[nodiscard]] bool UnderSoft(int category) {
    return std::string_view(Paths[static_cast<std::size_t>(category - 1)].previewPrefix) ==
           "Data/Soft/";
}

// Arrange steps through this cycle and the next one with the same index. With lengths 8 and 6 the
// pairs of preview and full size repeat only after 24 items. The {0, 0} entries have no area and
// give items that lack one picture or both.
constexpr std::array<PictureSize, 8> PreviewCycle = {
    {{200, 150}, {320, 240}, {292, 217}, {0, 0}, {120, 90}, {150, 200}, {800, 600}, {240, 180}}};
constexpr std::array<PictureSize, 6> FullCycle = {
    {{640, 480}, {800, 600}, {0, 0}, {480, 360}, {1024, 768}, {0, 0}}};

// Pads with zeros on the left: 7 at width 3 gives "007". A longer number is kept whole, and the
// comparison keeps the unsigned subtraction from wrapping around.
std::string Padded(int n, std::size_t width) {
    std::string digits = std::to_string(n);
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

std::string TwoDigits(int n) {
    return Padded(n, 2);
}

std::string Quoted(std::string_view name) {
    return "«" + std::string(name) + "»";
}

// Has to stay one line without "@", since LineOf uses that sign as the field separator and does
// not escape it.
const std::string LongRaceDescription =
    "«Автогонки» — динамичная гоночная игра для мобильных телефонов с поддержкой Java MIDP 2.0. "
    "Вас ждут двенадцать трасс в трёх чемпионатах: улицы ночного мегаполиса, извилистые горные "
    "серпантины и пыльные пустынные дороги. У каждой трассы свои особенности: крутые повороты, "
    "трамплины, узкие мосты и внезапные препятствия, поэтому к каждой гонке придётся подбирать "
    "собственную тактику. В гараже доступно восемь автомобилей, от скромного городского "
    "хэтчбека до мощного спортивного купе; за победы начисляются призовые, на которые можно "
    "улучшить двигатель, шины, тормоза и подвеску. Режим карьеры проведёт вас от любительских "
    "заездов до финала чемпионата, а в режиме быстрой гонки можно сразу выбрать трассу, машину и "
    "число соперников. Для тех, кто любит соревноваться с собой, есть заезд на время с "
    "«призраком» лучшего круга. Управление простое: клавиши 4 и 6 или джойстик — руль, 2 — газ, "
    "8 — тормоз, 5 — ускорение, 0 — пауза. Игра сама подстраивается под размер экрана: "
    "поддерживаются разрешения 128x128, 128x160, 176x208, 176x220 и 240x320 точек. Графика "
    "выполнена в псевдотрёхмерном стиле с плавной прокруткой дороги, сменой времени суток и "
    "погодными эффектами: дождь, туман и снег меняют сцепление колёс с дорогой. Звуковое "
    "сопровождение — полифонические мелодии и звук мотора; звук можно отключить в настройках, "
    "чтобы играть в транспорте. Прогресс сохраняется после каждой гонки, а таблица рекордов "
    "хранит десять лучших результатов по каждой трассе. Установка: скопируйте файлы из папки "
    "игры в телефон через кабель, Bluetooth или инфракрасный порт, затем откройте файл с "
    "расширением JAR в меню «Приложения» или «Игры». На некоторых телефонах перед установкой "
    "нужно разрешить запуск приложений из неизвестных источников. Если игра не запускается, "
    "проверьте, что в телефоне достаточно свободной памяти (не менее 300 КБ) и что модель "
    "поддерживает MIDP 2.0 и CLDC 1.1. Проверенные модели: Nokia 6230, 6300, N70, N73; Sony "
    "Ericsson K750, W800, K800; Siemens C65, M65, S65; Samsung D600, E250; Motorola E398 и V3x. "
    "На телефонах с сенсорным экраном управление выполняется касаниями по краям экрана. В "
    "версии 2.1 исправлены редкие зависания при входящем звонке во время гонки, ускорена "
    "загрузка трасс и добавлена возможность переназначить клавиши управления. Кроме одиночной "
    "игры, есть режим для двух игроков на одном телефоне: экран делится пополам, и каждый "
    "управляет своей машиной с половины клавиатуры. Для любителей трюков открыт полигон с "
    "трамплинами, где очки начисляются за прыжки, развороты и точное приземление. Каждую неделю "
    "на сайте появляется новая трасса, которую можно загрузить в игру через меню «Дополнения» по "
    "GPRS; стоимость загрузки зависит от тарифа вашего оператора. Все достижения — кубки, медали "
    "и лучшие круги — собраны в отдельном меню, где видно, сколько осталось до полного "
    "прохождения. Размер игры — "
    "286 КБ, язык интерфейса — русский. Приятных заездов и новых рекордов!";

// Collects the items in the order they are added; within a category that order becomes the place
// Arrange works with.
class Builder {
  public:
    // The reference returned points into the vector and holds only until the next Add, which may
    // move the items. Callers use it at once to set fields that have no parameter here.
    SampleItem& Add(int category, std::string name, std::string folder, std::string description) {
        SampleItem item;
        item.category = category;
        item.name = std::move(name);
        item.folder = std::move(folder);
        item.description = std::move(description);
        items_.push_back(std::move(item));
        return items_.back();
    }
    // Moves the items out, so this is the last call made on a builder.
    [[nodiscard]] std::vector<SampleItem> Take() { return std::move(items_); }

  private:
    std::vector<SampleItem> items_;
};

void AddJavaGames(Builder& b) {
    // The first three games get the 4000 by 3000 previews in Arrange, so they have to stay at the
    // front of the category.
    b.Add(1, "Автогонки", "Race", LongRaceDescription);
    b.Add(1, "Акулы", "Sharks",
          "Подводная аркада: уплывайте от акул, собирайте жемчуг и открывайте затонувшие "
          "корабли. 30 уровней.");
    b.Add(1, "Алмазная шахта", "Diamonds",
          "Головоломка «три в ряд» в глубинах шахты. Режимы на время и без ограничений.");
    // A nested folder: the catalogue keeps the backslash, while OnDisk makes it Games/Arkanoid.
    b.Add(1, "Арканоид", "Games\\Arkanoid",
          "Классический арканоид: разбейте все кирпичи мячом, ловите призы и не упустите мяч.");
    // Tweak looks this game up by name and throws if it is missing.
    b.Add(1, "Астероиды", "Asteroids",
          "Космический корабль среди астероидов. Управление: 4 и 6 — поворот, 2 — тяга, 5 — "
          "огонь.");
    b.Add(1, "Атлантида", "Атлантида",
          "Приключение в затонувшем городе: 40 уровней, головоломки и секретные комнаты.");
    b.Add(1, "Том & Джерри", "TomJerry",
          "Погоня кота за мышонком по всему дому. Собирайте сыр и избегайте ловушек.");

    // 29 names times 18 editions give 522 combinations, enough for the generated games. The last
    // edition is used for its first 20 names only: 17 * 29 = 493, and 513 - 493 = 20.
    constexpr std::array<std::string_view, 29> bases = {
        "Бильярд", "Боулинг", "Викинги",  "Галактика",       "Гольф",    "Дартс",
        "Дракон",  "Жуки",    "Зомби",    "Крестики-нолики", "Лабиринт", "Морской бой",
        "Ниндзя",  "Пинбол",  "Пираты",   "Покер",           "Рыбалка",  "Сапёр",
        "Снайпер", "Судоку",  "Танки",    "Теннис",          "Футбол",   "Хоккей",
        "Шахматы", "Шашки",   "Эволюция", "Ящерица",         "Шарики"};
    constexpr std::array<std::string_view, 18> editions = {
        "",        " 2",     " 3",       " 3D",   " Deluxe", " Pro",
        " Gold",   " HD",    " Classic", " Mini", " Plus",   " Extreme",
        " Online", " Mania", " Turbo",   " Max",  " Junior", " Legend"};
    constexpr std::array<std::string_view, 4> templates = {
        "Игра %s для телефонов с поддержкой Java MIDP 2.0. Управление джойстиком или клавишами "
        "2, 4, 6, 8; пауза — клавиша 0.",
        "%s — несколько уровней сложности, таблица рекордов и сохранение игры. Экраны от "
        "128x128 до 240x320.",
        "Новая версия игры %s: больше уровней, улучшенная графика и полифоническая музыка.",
        "%s. Подходит для Nokia, Sony Ericsson, Siemens, Samsung и Motorola. Размер около "
        "%k КБ."};
    // With the seven above, 520 games: more than the 500 items a category can hold.
    constexpr int GeneratedGames = 513;
    int n = 0;
    for (const std::string_view edition : editions) {
        for (const std::string_view base : bases) {
            if (n == GeneratedGames) {
                // Returns from the function, which ends both loops at once.
                return;
            }
            const std::string name = std::string(base) + std::string(edition);
            // The templates take turns, so the fourth one, the only one with %k, is used for n =
            // 3, 7, 11 and so on.
            std::string text(templates[static_cast<std::size_t>(n) % templates.size()]);
            // Each template must contain %s, because replace throws when find returns npos.
            text.replace(text.find("%s"), 2, Quoted(name));
            if (const auto k = text.find("%k"); k != std::string::npos) {
                // Sizes range from 60 to 299: n = 3 gives 60 + 111 = 171, and n = 7 gives 60 + 259
                // % 240 = 79.
                text.replace(k, 2, std::to_string(60 + (n * 37) % 240));
            }
            // Raised before the folder name is built, so folders run from G001 to G513 while the
            // template choice above counts from 0.
            ++n;
            b.Add(1, name, "G" + Padded(n, 3), text);
        }
    }
}

void AddJavaApps(Builder& b) {
    constexpr std::array<std::string_view, 25> names = {"Калькулятор",
                                                        "Конвертер валют",
                                                        "Англо-русский словарь",
                                                        "Будильник",
                                                        "Календарь",
                                                        "Секундомер",
                                                        "Фонарик",
                                                        "Блокнот",
                                                        "Схема метро",
                                                        "Расписание электричек",
                                                        "Курсы валют",
                                                        "Гороскоп",
                                                        "Анекдоты",
                                                        "Читалка книг",
                                                        "Переводчик",
                                                        "ICQ-клиент",
                                                        "Почтовый клиент",
                                                        "Мини-браузер",
                                                        "Файловый менеджер",
                                                        "Таблица Менделеева",
                                                        "Шпаргалки по физике",
                                                        "Шахматные часы",
                                                        "Менеджер паролей",
                                                        "Сонник",
                                                        "Прогноз погоды"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The dictionary gets a Cyrillic folder name in place of App03; the other numbers do not
        // move up to fill the gap.
        const std::string folder = i == 2 ? "Словарь" : "App" + TwoDigits(static_cast<int>(i) + 1);
        b.Add(2, std::string(names[i]), folder,
              "Java-приложение " + Quoted(names[i]) +
                  " для телефонов с поддержкой MIDP 1.0 и 2.0. Бесплатно, без рекламы.");
    }
}

void AddThemes(Builder& b) {
    constexpr std::array<std::string_view, 30> names = {
        "Зимний лес", "Морской берег", "Осенний парк", "Ночной город",    "Космос",     "Горы",
        "Цветы",      "Котята",        "Автомобили",   "Футбол",          "Абстракция", "Неон",
        "Ретро",      "Пустыня",       "Водопад",      "Северное сияние", "Сакура",     "Маяк",
        "Закат",      "Радуга",        "Дельфины",     "Бабочки",         "Снежинки",   "Огонь",
        "Лёд",        "Джунгли",       "Мегаполис",    "Звёздное небо",   "Кофе",       "Шоколад"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // The first theme's folder has Cyrillic letters and a space in its name.
        const std::string folder = i == 0 ? "Зимний лес" : "Theme" + TwoDigits(n);
        SampleItem& item = b.Add(3, "Тема " + Quoted(names[i]), folder,
                                 "Тема оформления " + Quoted(names[i]) +
                                     " для Nokia Series 40 и Sony Ericsson: обои, значки меню и "
                                     "цвета шрифтов.");
        // The catalogue says NightCity while the folder on disk is nightcity, so on a
        // case-sensitive file system the catalogue's spelling does not match directly. LineOf uses
        // the first name and WriteItem the second.
        if (n == 4) {
            item.folder = "NightCity";
            item.diskFolder = "nightcity";
        }
    }
}

void AddClassical(Builder& b) {
    constexpr std::array<std::string_view, 12> names = {
        "Бах — Токката и фуга ре минор",
        "Бетховен — К Элизе",
        "Бетховен — Лунная соната",
        "Вивальди — Времена года. Весна",
        "Григ — В пещере горного короля",
        "Моцарт — Маленькая ночная серенада",
        "Моцарт — Турецкий марш",
        "Чайковский — Танец маленьких лебедей",
        "Чайковский — Вальс цветов",
        "Шопен — Ноктюрн ми-бемоль мажор",
        "Штраус — На прекрасном голубом Дунае",
        "Россини — Увертюра к опере «Вильгельм Телль»"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string folder = i == 0 ? "Бах" : "Classic" + TwoDigits(static_cast<int>(i) + 1);
        // The extra is set through the returned reference before the next Add. Arrange leaves it
        // alone, as it adds a readme only where there is no extra yet.
        b.Add(4, std::string(names[i]), folder, "Полифоническая MIDI-версия, 16 голосов.").extra =
            FolderExtra::Melody;
    }
}

void AddFolk(Builder& b) {
    constexpr std::array<std::string_view, 8> names = {
        "Калинка", "Коробейники",  "Ой, мороз, мороз", "Во поле берёза стояла",
        "Валенки", "Светит месяц", "Очи чёрные",       "Дубинушка"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // DbFiles later searches the MIDI file for this first song. As the first of its category
        // it stays in the home file; a seventh place would send it elsewhere and make that search
        // throw.
        const std::string folder = i == 0 ? "Калинка" : "Folk" + TwoDigits(static_cast<int>(i) + 1);
        b.Add(5, std::string(names[i]), folder, "Русская народная песня, MIDI-обработка.").extra =
            FolderExtra::Melody;
    }
}

// Each description is lead, quoted name and tail, and folders are the stem plus a number from 01,
// such as MidiSoft01. The names are only viewed during the call and copied into the items. Stems
// must differ between categories that share a path prefix, or two items would write into one
// folder, possibly from two threads at once.
void AddList(Builder& b, int category, const std::string& folderStem,
             const std::vector<std::string_view>& names, std::string_view lead,
             std::string_view tail) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        b.Add(category, std::string(names[i]), folderStem + TwoDigits(n),
              std::string(lead) + Quoted(names[i]) + std::string(tail));
    }
}

void AddSoftware(Builder& b) {
    AddList(b, 6, "MidiSoft",
            {"Редактор мелодий", "Композитор рингтонов", "Конвертер MIDI в MMF", "Синтезатор",
             "Нотный редактор", "Плеер MIDI", "Метроном", "Тюнер для гитары", "Драм-машина",
             "Караоке", "Секвенсор", "Аранжировщик", "Генератор рингтонов", "Звуковой редактор",
             "Конструктор полифонии"},
            "Программа ", " для работы с мелодиями на компьютере и в телефоне.");
    AddList(b, 8, "PicSoft",
            {"Графический редактор", "Просмотр картинок", "Создание обоев", "Фоторамки", "Коллажи",
             "Конвертер изображений", "Пиксельный редактор", "Слайд-шоу", "Анимированные заставки",
             "Редактор значков"},
            "", " — программа для подготовки картинок под экран телефона.");
    AddList(b, 10, "Player",
            {"Видеоплеер 3GP", "Плеер MP4", "Конвертер видео для телефона", "Просмотр роликов",
             "Видеоредактор", "Захват экрана"},
            "", ": смотрите и готовьте ролики для телефона.");
    // DbFiles needs "Мобильный коммандер" in the software file. It is fifteenth here, place 14
    // counted from 0, and 14 % 7 is 0, so Arrange leaves it in its home file. At place 6, 13 or 20
    // it would move away and DbFiles would throw.
    AddList(b, 14, "Util",
            {"Антивирус",
             "Архиватор",
             "Копия контактов",
             "Блокировка клавиатуры",
             "Восстановление SMS",
             "Диспетчер задач",
             "Диктофон",
             "Записная книжка",
             "Запуск по расписанию",
             "Сведения о телефоне",
             "Кредитный калькулятор",
             "Конвертер единиц",
             "Менеджер приложений",
             "Менеджер Bluetooth",
             "Мобильный коммандер",
             "Монитор батареи",
             "Монитор трафика",
             "Очистка памяти",
             "Органайзер",
             "Поиск файлов",
             "Просмотр документов",
             "Текстовый редактор",
             "Резервное копирование",
             "Сканер штрихкодов",
             "Синхронизация времени",
             "Таймер выключения",
             "Управление профилями",
             "Установщик приложений",
             "Файловый менеджер",
             "Шифрование файлов",
             "Шрифты",
             "Экранная лупа",
             "Ярлыки",
             "Шаблоны SMS",
             "Читалка PDF"},
            "Утилита ", " для смартфонов Symbian и Windows Mobile.");
    AddList(b, 19, "Sync",
            {"Синхронизация с Outlook", "Синхронизация контактов", "Синхронизация календаря",
             "Копия через Bluetooth"},
            "", ": телефон и компьютер с одними и теми же данными.");
    // With an empty folder WriteItem creates nothing for this item, yet its line still appears in
    // the catalogue as "K@Без папки@@".
    b.Add(19, "Без папки", "", "");
}

void AddMedia(Builder& b) {
    // Owns the composed names, since AddList takes only views of them. The vector is filled
    // completely before the views are made, because growing it could move the strings.
    std::vector<std::string> poly;
    constexpr std::array<std::string_view, 20> tunes = {
        "Весенний дождь", "Утренний кофе", "Летний бриз", "Ночной экспресс", "Танго",
        "Вальс",          "Полька",        "Марш",        "Джаз-фанк",       "Рок-н-ролл",
        "Диско",          "Техно",         "Регги",       "Босса-нова",      "Ретро-хит",
        "Кантри",         "Блюз",          "Фанфары",     "Будильник",       "Колокольчики"};
    // All 20 tunes come with the first suffix and then again with the second, giving folders
    // Poly01 to Poly40.
    for (const std::string_view voices : {" (16 голосов)", " (40 голосов)"}) {
        for (const std::string_view tune : tunes) {
            poly.push_back(std::string(tune) + std::string(voices));
        }
    }
    AddList(b, 7, "Poly", {poly.begin(), poly.end()}, "Мелодия ", " для звонка.");

    std::vector<std::string> walls;
    constexpr std::array<std::string_view, 11> topics = {
        "Природа", "Города",    "Животные", "Машины", "Спорт", "Абстракция",
        "Космос",  "Праздники", "Цветы",    "Море",   "Горы"};
    // Two screen sizes times 11 topics make 22 sets, grouped by screen size.
    for (const std::string_view screen : {"128x160", "176x220"}) {
        for (const std::string_view topic : topics) {
            walls.push_back("Обои: " + std::string(topic) + " (" + std::string(screen) + ")");
        }
    }
    AddList(b, 9, "Wall", {walls.begin(), walls.end()}, "Набор обоев ", ".");

    AddList(b, 11, "Clip",
            {"Смешные котики", "Прыжки с парашютом", "Морской прибой", "Гонки по кругу",
             "Фейерверк", "Закат над морем", "Горная река", "Танцы", "Скейтбординг", "Сноуборд",
             "Салют", "Дождь в городе", "Северное сияние", "Водопад", "Зоопарк", "Мультфильм",
             "Трюки на велосипеде", "Парад"},
            "Видеоролик ", " в формате 3GP, 176x144, около минуты.");
}

void AddManualsAndArticles(Builder& b) {
    // The third of these lists matters by name: Tweak changes "Настройка MMS" and "Как
    // пользоваться каталогом". Category 13 gets no items from any Add function, so its code "D"
    // starts no line.
    AddList(b, 12, "Guide",
            {"Как установить Java-игру", "Как подключить телефон к компьютеру",
             "Настройка GPRS и WAP", "Настройка MMS", "Перенос контактов",
             "Установка тем оформления", "Загрузка мелодий", "Обновление прошивки",
             "Как пользоваться каталогом"},
            "Инструкция ", " с пошаговыми снимками экрана.");

    std::vector<std::string> drivers;
    constexpr std::array<std::string_view, 10> cables = {
        "CA-42",   "DKU-2",    "DKU-5",    "DCU-60",    "DCU-65",
        "PL-2303", "USB-Data", "Mini-USB", "Micro-USB", "COM-порт"};
    // Ten cables for each of two systems give Driver01 to Driver20, with the first system's
    // drivers in front.
    for (const std::string_view system : {"Windows 98", "Windows XP"}) {
        for (const std::string_view cable : cables) {
            drivers.push_back("Драйвер " + std::string(cable) + " для " + std::string(system));
        }
    }
    AddList(b, 15, "Driver", {drivers.begin(), drivers.end()}, "",
            ": установите перед подключением.");

    AddList(b, 16, "Review",
            {"Обзор Java-игр месяца", "Лучшие темы для смартфонов", "Сравнение MP3-плееров",
             "Обзор MIDI-редакторов", "Выбираем Bluetooth-гарнитуру", "Телефоны с камерой",
             "Обзор карт памяти", "Лучшие читалки книг", "Обзор ICQ-клиентов", "Мобильные браузеры",
             "Обзор антивирусов", "Навигаторы для телефона", "Обзор видеоплееров", "Игры года"},
            "Статья ", " из нашего журнала.");
    AddList(b, 17, "Tip",
            {"Как продлить жизнь батареи", "Как сэкономить на GPRS", "Как выбрать тему",
             "Как записать мелодию", "Как перенести игры", "Как ухаживать за экраном",
             "Как защитить телефон", "Как настроить будильник", "Как очистить память",
             "Как сделать снимок экрана", "Как найти потерянный телефон"},
            "Совет: ", ".");

    std::vector<std::string> news;
    constexpr std::array<std::string_view, 12> months = {
        "январь", "февраль", "март",     "апрель",  "май",    "июнь",
        "июль",   "август",  "сентябрь", "октябрь", "ноябрь", "декабрь"};
    // Months run on across the years: k = 0 is January 2005, k = 12 January 2006 and k = 27 April
    // 2007.
    for (int k = 0; k < 28; ++k) {
        news.push_back("Новости: " + std::string(months[static_cast<std::size_t>(k % 12)]) + " " +
                       std::to_string(2005 + k / 12));
    }
    AddList(b, 18, "News", {news.begin(), news.end()}, "Выпуск ", ": новинки игр и программ.");
}

// Picture sizes, extras and the catalogue file of every item, by its place in its category.
void Arrange(std::vector<SampleItem>& items) {
    // Counts the items met so far in each category, indexed directly by category number; slot 0
    // stays unused.
    std::array<int, 20> seen{};
    for (SampleItem& item : items) {
        const int c = item.category;
        const int i = seen[static_cast<std::size_t>(c)]++;
        // Adding the category makes the categories start at different points of the size cycles.
        const auto cycle = static_cast<std::size_t>(i + c);
        item.catalogueFile = HomeFile[static_cast<std::size_t>(c - 1)];
        if (i % 7 == 6) {
            // The shift runs from 1 to 4, so modulo 5 it does not lead back to the home file. A
            // game has home 1: places 6, 13, 20 and 27 go to files 2, 3, 4 and 0, and place 34
            // starts again at 2.
            item.catalogueFile = (item.catalogueFile + 1 + (i / 7) % 4) % 5;
        }
        if (c == 1 && i < 3) {
            item.preview = {4000, 3000};
            // The second game has a large preview but no full picture.
            item.full = i == 1 ? PictureSize{} : PictureSize{800, 600};
        } else if (c == 1 && i >= 40) {
            // From place 40 on one game in ten gets a preview and full is left as it was, so the
            // long list costs few drawings.
            item.preview = i % 10 == 0 ? PictureSize{200, 150} : PictureSize{};
        } else if (WideListOnly(c)) {
            // Modulo 3 keeps to the first three sizes, so the {0, 0} entry cannot come up here.
            // The multiples of 8 that get a full picture are also multiples of 4, and so have a
            // preview as well.
            item.preview = i % 4 == 0 ? PreviewCycle[cycle % 3] : PictureSize{};
            item.full = i % 8 == 0 ? FullCycle[0] : PictureSize{};
        } else {
            // Category 2 at place 0 has cycle 2: a 292 by 217 preview and no full picture.
            // Category 3 at place 0 has cycle 3: no preview and a 480 by 360 full picture.
            item.preview = PreviewCycle[cycle % PreviewCycle.size()];
            item.full = FullCycle[cycle % FullCycle.size()];
        }
        // Readmes go to places 1, 7, 13 and so on, in the software folders and among the first 40
        // items of categories 1 and 2. An extra set earlier, such as a melody, is kept.
        if (item.extra == FolderExtra::None && i % 6 == 1 && (UnderSoft(c) || (c <= 2 && i < 40))) {
            item.extra = FolderExtra::Readme;
        }
    }
}

void Tweak(std::vector<SampleItem>& items) {
    // Returns the first match as a reference into items, which stays valid because nothing here
    // resizes the vector. A name that was changed in the lists above leads to an exception instead
    // of a tweak that silently has no effect.
    auto find = [&items](int category, std::string_view name) -> SampleItem& {
        const auto it = std::find_if(items.begin(), items.end(), [&](const SampleItem& item) {
            return item.category == category && item.name == name;
        });
        if (it == items.end()) {
            throw std::logic_error("no sample item " + std::string(name));
        }
        return *it;
    };
    SampleItem& asteroids = find(1, "Астероиды");
    // As with the night city theme, only the folder on disk is in lower case.
    asteroids.diskFolder = "asteroids";
    // At place 4 the cycles gave 150 by 200 and no full picture; both are replaced so this game
    // has the two pictures.
    asteroids.preview = {320, 240};
    asteroids.full = {800, 600};

    // WriteItem then writes noise under the preview's name, whatever size Arrange chose.
    find(14, "Архиватор").brokenPreview = true;
    // Starts with "@" because LineOf appends it directly after the description. The line ends up
    // with ten fields instead of four.
    find(6, "Редактор мелодий").moreFields = "@5.1@2006@freeware@ru@Windows@Symbian";
    find(6, "Драм-машина").description =
        "Драм-машина для любых стилей: от R&B до рока. Партии ударных сохраняются в MIDI.";
    // The carriage return sits inside the description. This item stays in the instructions file,
    // whose lines end in "\n", so the character is not part of a line end there.
    find(12, "Настройка MMS").description =
        "Настройки MMS для всех операторов:\rпошаговая инструкция со снимками экрана.";
    find(12, "Как пользоваться каталогом").preview = {800, 600};
}

} // namespace

const CategoryPaths& PathsOf(int category) {
    // The checked access throws std::out_of_range for a category outside 1 to 19; 0 becomes a huge
    // index after the cast and is caught as well. The reference is to a constant table and stays
    // valid.
    return Paths.at(static_cast<std::size_t>(category - 1));
}

std::vector<SampleItem> SampleItems() {
    Builder b;
    AddJavaGames(b);
    AddJavaApps(b);
    AddThemes(b);
    AddClassical(b);
    AddFolk(b);
    AddSoftware(b);
    AddMedia(b);
    AddManualsAndArticles(b);
    std::vector<SampleItem> items = b.Take();
    // Has to follow all the Add calls, as it works by place, and precede Tweak, whose picture
    // sizes it would otherwise overwrite.
    Arrange(items);
    Tweak(items);
    return items;
}

namespace {

// The format is code, name, folder and description separated by "@", followed by moreFields as it
// stands. It uses the catalogue's folder name, not diskFolder.
std::string LineOf(const SampleItem& item) {
    return std::string(Codes[static_cast<std::size_t>(item.category - 1)]) + "@" + item.name + "@" +
           item.folder + "@" + item.description + item.moreFields;
}

// A fixed interleaving, so no file lists its lines in the order the browser shows them.
void Shuffle(std::vector<std::string>& lines, std::uint32_t seed) {
    // A Fisher-Yates shuffle from the back: each line swaps with one at 0 to i - 1, possibly
    // itself. Lists of no line or one are left alone. With its own generator the order does not
    // depend on the standard library.
    for (std::size_t i = lines.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(lines[i - 1], lines[(seed >> 8) % i]);
    }
}

// Seven groups of six lines, each a title followed by five slots. The empty strings hold unused
// slots open, so dropping one would shift the following groups.
std::vector<std::string> MenuLines() {
    return {"Java",
            "Java игры",
            "Java приложения",
            "Темы",
            "Темы с описанием",
            "",
            "MIDI",
            "Классика",
            "Народные",
            "Программы для мелодий",
            "Вся полифония",
            "",
            "Картинки",
            "Открыть папку",
            "Программы",
            "Обои",
            "Скрытая вкладка",
            "",
            "Видео",
            "Открыть папку",
            "Программы",
            "Ролики",
            "Ролики с описанием",
            "",
            "Инструкции",
            "Руководства",
            "Справочники",
            "",
            "",
            "",
            "Программы",
            "Утилиты && сервис",
            "Синхронизация",
            "Драйверы",
            "",
            "",
            "Статьи",
            "Обзоры",
            "Советы",
            "Новости",
            "",
            ""};
}

} // namespace

std::vector<TextFile> DbFiles(const std::vector<SampleItem>& items) {
    std::vector<TextFile> files;
    // The files take the places that the File values and catalogueFile refer to, so these have to
    // come before the menu and about texts.
    for (const char* name : CatalogueFileNames) {
        files.push_back(TextFile{name, {}, "\n", true});
    }
    for (const SampleItem& item : items) {
        files[static_cast<std::size_t>(item.catalogueFile)].lines.push_back(LineOf(item));
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        // Each file gets its own seed, 7 for the first and one more for each that follows.
        // Shuffling comes before the insertions below, which keeps the planted lines at their
        // chosen places.
        Shuffle(files[f].lines, static_cast<std::uint32_t>(f) + 7u);
    }

    // This reference is used only until the push_back calls further down, which may move the
    // files.
    std::vector<std::string>& soft = files[Soft].lines;
    // The insertions go from low to high positions, so earlier ones are not displaced: the
    // finished file has blank lines at 3 and 20 and odd codes at 10 and 12, counted from 0. The
    // file must already be long enough for each position.
    soft.insert(soft.begin() + 3, "");
    soft.insert(soft.begin() + 10, "e@Скрытая утилита@Hidden@Строчный код: строка не попадает в "
                                   "каталог.");
    soft.insert(soft.begin() + 12, "J@Без категории@Nowhere@Кода J нет ни у одной категории.");
    soft.insert(soft.begin() + 20, "");
    // Searched by content, since the shuffle and the insertions have changed its place.
    const auto commander = std::find_if(soft.begin(), soft.end(), [](const std::string& line) {
        return line.starts_with("E@Мобильный коммандер@");
    });
    if (commander == soft.end()) {
        throw std::logic_error("the commander line is missing");
    }
    // The line appears a second time in another file, differing only in case: Util15 becomes
    // UTIL15. QString does the conversion because the Cyrillic letters take several bytes in
    // UTF-8. Inserting into a different vector leaves the iterator valid.
    files[Articles].lines.insert(files[Articles].lines.begin() + 2,
                                 QString::fromUtf8(*commander).toUpper().toStdString());
    const auto kalinka =
        std::find_if(files[Midi].lines.begin(), files[Midi].lines.end(),
                     [](const std::string& line) { return line.starts_with("5@Калинка@"); });
    if (kalinka == files[Midi].lines.end()) {
        throw std::logic_error("the repeated line is missing");
    }
    // An exact repeat, in a second file, of a line that also stays in the MIDI file. Added last,
    // it becomes the end of the articles file.
    files[Articles].lines.push_back(*kalinka);

    // Only this catalogue file uses "\r\n"; the others keep the "\n" they were created with.
    files[Java].lineEnd = "\r\n";
    // Joined then leaves the repeated song line without a line end, so a reader has to accept a
    // last line that just stops.
    files[Articles].finalLineEnd = false;

    TextFile menu{"Menu.mob", MenuLines(), "\r\n", true};
    files.push_back(std::move(menu));
    files.push_back(TextFile{"AboutManual.mob",
                             {"Инструкции помогут настроить телефон, подключить его к компьютеру "
                              "и установить программы из каталога. Выберите инструкцию в списке, "
                              "чтобы прочитать её описание и открыть папку с файлами."},
                             "\n",
                             true});
    // Combines "\r\n" with no final line end; as there is just one line, Joined writes no line end
    // at all.
    files.push_back(TextFile{"AboutMIDI.mob",
                             {"Мелодии в формате MIDI звучат на любом телефоне с полифонией: "
                              "скопируйте файл в папку «Мелодии» и выберите его в настройках "
                              "звонка."},
                             "\r\n",
                             false});
    return files;
}

} // namespace sample
