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
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Указать папку игры</source>
        <translation>Choose the game folder</translation>
    </message>
    <message>
        <source>Вернуть файлы в gta3.img</source>
        <translation>Move files back into gta3.img</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
</context>
</TS>
