<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Chooser</name>
    <message>
        <source>Choose the collection&apos;s folder</source>
        <translation>Выберите папку коллекции</translation>
    </message>
    <message>
        <source>Folders and disc images (*.iso *.ISO)</source>
        <translation>Папки и образы дисков (*.iso *.ISO)</translation>
    </message>
</context>
<context>
    <name>CollectionCheck</name>
    <message>
        <source>Not a collection: %1 has no DB folder with the catalogue files</source>
        <translation>Это не коллекция: в %1 нет папки DB с файлами каталога</translation>
    </message>
    <message>
        <source>Cannot open the disc image (%1): %2</source>
        <translation>Не удаётся открыть образ диска (%1): %2</translation>
    </message>
    <message>
        <source>Not a disc image: %1</source>
        <translation>Это не образ диска: %1</translation>
    </message>
    <message>
        <source>Not an ISO 9660 disc image: %1</source>
        <translation>Это не образ диска ISO 9660: %1</translation>
    </message>
    <message>
        <source>A UDF disc image without ISO 9660 names, which cannot be read: %1</source>
        <translation>Образ диска UDF без имён ISO 9660, его нельзя прочитать: %1</translation>
    </message>
    <message>
        <source>The disc image is cut short: %1</source>
        <translation>Образ диска обрезан: %1</translation>
    </message>
    <message>
        <source>Cannot read the disc image (%1): %2</source>
        <translation>Не удаётся прочитать образ диска (%1): %2</translation>
    </message>
    <message>
        <source>The disc image is damaged (%1): %2</source>
        <translation>Образ диска повреждён (%1): %2</translation>
    </message>
</context>
<context>
    <name>Identity</name>
    <message>
        <source>Catalogue Browser</source>
        <translation>Обозреватель каталога</translation>
    </message>
</context>
<context>
    <name>StartOptions</name>
    <message>
        <source>Usage: %1 [options] [COLLECTION]</source>
        <translation>Использование: %1 [параметры] [COLLECTION]</translation>
    </message>
    <message>
        <source>Exit status: 0 when the window is closed or the chooser is cancelled, 2 when
COLLECTION is no folder that can be opened, holds no collection, or the
command line is wrong.
</source>
        <translation>Код завершения: 0, когда окно закрыто или выбор папки отменён; 2, когда
COLLECTION не папка, которую можно открыть, в ней нет коллекции или
командная строка неверна.
</translation>
    </message>
    <message>
        <source>Browses the catalogue of a content collection kept in folders: software, Java
applications, melodies, manuals, articles, pictures and video. The collection&apos;s
root folder holds the catalogue files in DB and the content in Data; the browser
shows the items by section and tab, with a preview picture and a description,
and opens an item&apos;s folder in the file manager. It writes nothing.</source>
        <translation>Показывает каталог коллекции, хранящейся в папках: программы, приложения Java,
мелодии, инструкции, статьи, картинки и видео. В корневой папке коллекции лежат
файлы каталога в DB и содержимое в Data; программа показывает элементы по
разделам и вкладкам, с картинкой и описанием, и открывает папку элемента
в файловом менеджере. Программа ничего не записывает.</translation>
    </message>
    <message>
        <source>Shows this help and ends.</source>
        <translation>Показывает эту справку и завершает работу.</translation>
    </message>
    <message>
        <source>Shows the program&apos;s name and version and ends.</source>
        <translation>Показывает название и версию программы и завершает работу.</translation>
    </message>
    <message>
        <source>Without a COLLECTION, asks for the collection&apos;s folder in a folder chooser that opens where removable media are mounted (/media/$USER or /run/media/$USER), else in the home folder. A folder that holds no collection is refused and the chooser asks again. Cancel ends the program.</source>
        <translation>Без COLLECTION спрашивает папку коллекции в окне выбора папки, которое открывается там, где подключаются съёмные носители (/media/$USER или /run/media/$USER), иначе в домашней папке. Папка без коллекции отклоняется, и выбор повторяется. «Отмена» завершает программу.</translation>
    </message>
    <message>
        <source>The collection&apos;s root folder, the one that holds DB and Data. Without it, the working folder is the collection.</source>
        <translation>Корневая папка коллекции, в которой лежат DB и Data. Без неё коллекция — рабочая папка.</translation>
    </message>
    <message>
        <source>See %1 --help.</source>
        <translation>Справка: %1 --help.</translation>
    </message>
    <message>
        <source>More than one COLLECTION given.</source>
        <translation>Указано больше одной папки COLLECTION.</translation>
    </message>
    <message>
        <source>No such folder: %1</source>
        <translation>Нет такой папки: %1</translation>
    </message>
    <message>
        <source>Not a folder: %1</source>
        <translation>Это не папка: %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>No full-size picture</source>
        <translation>Нет полноразмерного изображения</translation>
    </message>
</context>
<context>
    <name>form1</name>
    <message>
        <source>Open folder</source>
        <translation>Открыть папку</translation>
    </message>
</context>
<context>
    <name>session::BrowsingSession</name>
    <message>
        <source>Cannot open the folder &quot;%1&quot;: %2</source>
        <translation>Не удаётся открыть папку «%1»: %2</translation>
    </message>
    <message>
        <source>The collection in &quot;%1&quot; cannot be read yet (%2); it is loaded as soon as it can be read</source>
        <translation>Коллекцию в «%1» пока не удаётся прочитать (%2); она будет загружена, как только станет доступна</translation>
    </message>
    <message>
        <source>The collection in &quot;%1&quot; can no longer be read (%2); browsing goes on when it is back</source>
        <translation>Коллекцию в «%1» больше не удаётся прочитать (%2); просмотр продолжится, когда она снова станет доступна</translation>
    </message>
</context>
</TS>
