<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>zembra::ItemAccessible</name>
    <message>
        <source>menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>submenu</source>
        <translation>Untermenü</translation>
    </message>
    <message>
        <source>%1 checked</source>
        <translation>%1 aktiviert</translation>
    </message>
    <message>
        <source>%1 not checked</source>
        <translation>%1 nicht aktiviert</translation>
    </message>
</context>
<context>
    <name>zembra::SearchPopup</name>
    <message>
        <source>Find a menu item</source>
        <translation>Menüeintrag suchen</translation>
    </message>
    <message>
        <source>Type to find a menu item</source>
        <translation>Tippen, um einen Menüeintrag zu suchen</translation>
    </message>
    <message>
        <source>Matching menu items</source>
        <translation>Passende Menüeinträge</translation>
    </message>
    <message numerus="yes">
        <source>%n matches</source>
        <comment>how many menu items match the filter</comment>
        <translation>
            <numerusform>%n passender Eintrag</numerusform>
            <numerusform>%n passende Einträge</numerusform>
        </translation>
    </message>
    <message>
        <source>Find a menu item: %1</source>
        <translation>Menüeintrag suchen: %1</translation>
    </message>
    <message>
        <source>checked</source>
        <translation>aktiviert</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>nicht aktiviert</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <comment>the current match&apos;s place in the list</comment>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>unavailable</source>
        <comment>a match that cannot be chosen, drawn greyed</comment>
        <translation>nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>zembra::Zembra</name>
    <message>
        <source>Menu component</source>
        <translation>Menükomponente</translation>
    </message>
    <message>
        <source>Places the menu bar on this window; it has no content of its own</source>
        <translation>Stellt die Menüleiste dieses Fensters bereit; einen eigenen Inhalt hat sie nicht</translation>
    </message>
</context>
</TS>
