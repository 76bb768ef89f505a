<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>TLogoForm</name>
    <message>
        <source>Команда Brisvane</source>
        <translation>The Brisvane team</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Обзор...</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>Путь к игре GTA San Andreas</source>
        <translation>Path to GTA San Andreas</translation>
    </message>
    <message>
        <source>Имя нового архива</source>
        <translation>Name of the new archive</translation>
    </message>
    <message>
        <source> Типы файлов которые будут перемещены в новый архив </source>
        <translation> Files to move to the new archive </translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Язык</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>&amp;Указать папку игры</source>
        <translation>&amp;Choose the game folder</translation>
    </message>
    <message>
        <source>&amp;Старт</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Вернуть файлы в gta3.img</source>
        <translation>&amp;Move files back into gta3.img</translation>
    </message>
    <message>
        <source>В&amp;ыход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;О программе</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>&amp;Предпросмотр</source>
        <translation>&amp;Preview</translation>
    </message>
    <message>
        <source>Проверить &amp;игру</source>
        <translation>Chec&amp;k the game</translation>
    </message>
    <message>
        <source>Упо&amp;рядочить архивы</source>
        <translation>&amp;Tidy the archives</translation>
    </message>
    <message>
        <source>&amp;Открыть папку игры</source>
        <translation>&amp;Open the game folder</translation>
    </message>
</context>
<context>
    <name>TPreviewForm</name>
    <message>
        <source>Предпросмотр</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
