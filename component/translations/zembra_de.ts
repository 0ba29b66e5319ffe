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
    <name>zembra::ShortcutEditor</name>
    <message>
        <source>%1 may never reach the program: the system keeps Ctrl+Alt with F1 to F12 for switching to a text console.</source>
        <translation>%1 erreicht das Programm womöglich nie: Das System behält Strg+Alt mit F1 bis F12 für den Wechsel auf eine Textkonsole.</translation>
    </message>
    <message>
        <source>None</source>
        <comment>no shortcut</comment>
        <translation>Keins</translation>
    </message>
    <message>
        <source>changed</source>
        <comment>a shortcut that differs from the program&apos;s default</comment>
        <translation>geändert</translation>
    </message>
    <message>
        <source>hidden</source>
        <comment>an item its menu does not show</comment>
        <translation>ausgeblendet</translation>
    </message>
    <message>
        <source>disabled</source>
        <comment>an item that cannot be chosen now</comment>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>no shortcut</source>
        <translation>kein Tastenkürzel</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Alternate</source>
        <translation>Alternativ</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>%1 is already the shortcut of %2.</source>
        <translation>%1 ist bereits das Tastenkürzel von %2.</translation>
    </message>
    <message>
        <source>%1 opens the search for menu items; given to this item, it no longer will.</source>
        <translation>%1 öffnet die Suche nach Menüeinträgen; diesem Eintrag zugewiesen, tut es das nicht mehr.</translation>
    </message>
    <message>
        <source>Reassign it to %1, or keep the old shortcut?</source>
        <translation>Neu %1 zuweisen oder das alte Tastenkürzel behalten?</translation>
    </message>
    <message>
        <source>Conflict: %1</source>
        <translation>Konflikt: %1</translation>
    </message>
    <message>
        <source>Reassigned.</source>
        <translation>Neu zugewiesen.</translation>
    </message>
    <message>
        <source>Reassigned; taken from %1.</source>
        <translation>Neu zugewiesen und %1 entzogen.</translation>
    </message>
    <message>
        <source>Kept the old shortcut.</source>
        <translation>Das alte Tastenkürzel bleibt.</translation>
    </message>
    <message>
        <source>No item chosen</source>
        <translation>Kein Eintrag gewählt</translation>
    </message>
    <message>
        <source>For %1. Press the keys of the new shortcut; Tab moves on, Escape keeps %2.</source>
        <translation>Für %1. Drücken Sie die Tasten des neuen Tastenkürzels; Tab geht weiter, Escape behält %2.</translation>
    </message>
    <message>
        <source>none</source>
        <comment>no shortcut</comment>
        <translation>keins</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Type to find an item or a shortcut</source>
        <translation>Tippen, um einen Eintrag oder ein Tastenkürzel zu suchen</translation>
    </message>
    <message>
        <source>Find an item or a shortcut</source>
        <translation>Eintrag oder Tastenkürzel suchen</translation>
    </message>
    <message>
        <source>Menu items and their shortcuts</source>
        <translation>Menüeinträge und ihre Tastenkürzel</translation>
    </message>
    <message>
        <source>&amp;Shortcut:</source>
        <translation>&amp;Tastenkürzel:</translation>
    </message>
    <message>
        <source>A&amp;lternate:</source>
        <translation>&amp;Alternativ:</translation>
    </message>
    <message>
        <source>Alternate shortcut</source>
        <translation>Alternatives Tastenkürzel</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>Clear the shortcut</source>
        <translation>Tastenkürzel leeren</translation>
    </message>
    <message>
        <source>Cl&amp;ear</source>
        <translation>Lee&amp;ren</translation>
    </message>
    <message>
        <source>Clear the alternate shortcut</source>
        <translation>Alternatives Tastenkürzel leeren</translation>
    </message>
    <message>
        <source>Restore &amp;Default</source>
        <translation>Standar&amp;d wiederherstellen</translation>
    </message>
    <message>
        <source>Restore this item&apos;s default shortcuts</source>
        <translation>Standard-Tastenkürzel dieses Eintrags wiederherstellen</translation>
    </message>
    <message>
        <source>&amp;Reassign</source>
        <translation>&amp;Neu zuweisen</translation>
    </message>
    <message>
        <source>&amp;Keep Old</source>
        <translation>&amp;Beibehalten</translation>
    </message>
    <message>
        <source>Every item has its default shortcuts again.</source>
        <translation>Alle Einträge haben wieder ihre Standard-Tastenkürzel.</translation>
    </message>
    <message>
        <source>%1; %2 of %3</source>
        <comment>the current item and its place in the list</comment>
        <translation>%1; %2 von %3</translation>
    </message>
    <message>
        <source>No item matches</source>
        <translation>Kein Eintrag passt</translation>
    </message>
</context>
<context>
    <name>zembra::ShortcutsDialog</name>
    <message>
        <source>Configure Shortcuts</source>
        <translation>Tastenkürzel festlegen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Res&amp;tore Defaults</source>
        <translation>Standard&amp;werte wiederherstellen</translation>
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
