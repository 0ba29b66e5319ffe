<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>FMenu</name>
    <message>
        <source>Click log</source>
        <translation>Klickprotokoll</translation>
    </message>
    <message>
        <source>The menu items you chose, one line each, newest first</source>
        <translation>Die gewählten Menüeinträge, einer pro Zeile, der neueste zuerst</translation>
    </message>
</context>
<context>
    <name>MenuIconError</name>
    <message>
        <source>the icon file is damaged</source>
        <translation>die Symboldatei ist beschädigt</translation>
    </message>
    <message>
        <source>an image in it is larger than %1 x %1 pixels</source>
        <translation>ein Bild darin ist größer als %1 x %1 Pixel</translation>
    </message>
    <message>
        <source>it cannot be read (%1)</source>
        <translation>sie kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>the file is too large (over %1 MiB)</source>
        <translation>die Datei ist zu groß (über %1 MiB)</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>its path is longer than the system allows</source>
        <translation>ihr Pfad ist länger, als das System erlaubt</translation>
    </message>
    <message>
        <source>too many symbolic links in its path</source>
        <translation>zu viele symbolische Verknüpfungen in ihrem Pfad</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>sie ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>not a regular file (it is a named pipe)</source>
        <translation>keine reguläre Datei (sie ist eine benannte Pipe)</translation>
    </message>
    <message>
        <source>not a regular file (it is a device)</source>
        <translation>keine reguläre Datei (sie ist ein Gerät)</translation>
    </message>
    <message>
        <source>not a regular file (it is a socket)</source>
        <translation>keine reguläre Datei (sie ist ein Socket)</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>the program&apos;s own folder cannot be found</source>
        <translation>der Ordner des Programms kann nicht ermittelt werden</translation>
    </message>
    <message>
        <source>the program&apos;s folder is not a full path</source>
        <translation>der Ordner des Programms ist kein vollständiger Pfad</translation>
    </message>
    <message>
        <source>the program&apos;s folder name is not valid UTF-8</source>
        <translation>der Name des Programmordners ist kein gültiges UTF-8</translation>
    </message>
    <message numerus="yes">
        <source>in the program&apos;s folder, its path is longer than the system allows (%n bytes)</source>
        <translation>
            <numerusform>im Ordner des Programms ist ihr Pfad länger, als das System erlaubt (%n Byte)</numerusform>
            <numerusform>im Ordner des Programms ist ihr Pfad länger, als das System erlaubt (%n Bytes)</numerusform>
        </translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>not an icon file</source>
        <translation>keine Symboldatei</translation>
    </message>
    <message numerus="yes">
        <source>the file lists more than %n images</source>
        <translation>
            <numerusform>die Datei führt mehr als %n Bild auf</numerusform>
            <numerusform>die Datei führt mehr als %n Bilder auf</numerusform>
        </translation>
    </message>
    <message>
        <source>its images need more than %1 MiB of memory</source>
        <translation>ihre Bilder brauchen mehr als %1 MiB Speicher</translation>
    </message>
    <message>
        <source>&quot;Images&quot; is not a folder</source>
        <translation>„Images“ ist kein Ordner</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>sie hat sich beim Lesen verändert</translation>
    </message>
    <message>
        <source>image %1 of %2</source>
        <translation>Bild %1 von %2</translation>
    </message>
    <message>
        <source>%1 x %2</source>
        <translation>%1 x %2</translation>
    </message>
    <message>
        <source>it lists no images</source>
        <translation>sie führt keine Bilder auf</translation>
    </message>
    <message>
        <source>it ends inside its directory</source>
        <translation>sie endet in ihrem Verzeichnis</translation>
    </message>
    <message>
        <source>%1 has no bytes</source>
        <translation>%1 hat keine Bytes</translation>
    </message>
    <message>
        <source>%1 starts inside the directory</source>
        <translation>%1 beginnt im Verzeichnis</translation>
    </message>
    <message>
        <source>%1 runs past the end of the file</source>
        <translation>%1 reicht über das Ende der Datei hinaus</translation>
    </message>
    <message>
        <source>images %1 and %2 overlap</source>
        <translation>die Bilder %1 und %2 überlappen sich</translation>
    </message>
    <message>
        <source>%1: the directory says %2 pixels, its header %3</source>
        <translation>%1: das Verzeichnis nennt %2 Pixel, sein Kopf %3</translation>
    </message>
    <message>
        <source>%1: the directory says %2 bits per pixel, its header %3</source>
        <translation>%1: das Verzeichnis nennt %2 Bit pro Pixel, sein Kopf %3</translation>
    </message>
    <message>
        <source>%1 is cut short</source>
        <translation>%1 ist abgeschnitten</translation>
    </message>
    <message>
        <source>%1: its header is not a PNG image&apos;s</source>
        <translation>%1: sein Kopf ist nicht der eines PNG-Bildes</translation>
    </message>
    <message>
        <source>%1: its header is %2 bytes, not %3</source>
        <translation>%1: sein Kopf ist %2 Bytes lang, nicht %3</translation>
    </message>
    <message>
        <source>%1: its header gives no size</source>
        <translation>%1: sein Kopf nennt keine Größe</translation>
    </message>
    <message>
        <source>%1: the height in its header, %2, is not twice the image&apos;s</source>
        <translation>%1: die Höhe in seinem Kopf, %2, ist nicht die doppelte Bildhöhe</translation>
    </message>
    <message>
        <source>%1: %2 bits per pixel</source>
        <translation>%1: %2 Bit pro Pixel</translation>
    </message>
    <message>
        <source>%1: %2 colours for %3 bits per pixel</source>
        <translation>%1: %2 Farben bei %3 Bit pro Pixel</translation>
    </message>
    <message>
        <source>%1 does not decode</source>
        <translation>%1 lässt sich nicht dekodieren</translation>
    </message>
    <message>
        <source>%1 decodes to %2 pixels, not %3</source>
        <translation>%1 ergibt %2 Pixel, nicht %3</translation>
    </message>
    <message>
        <source>%1 shows nothing: all of it is transparent</source>
        <translation>%1 zeigt nichts: es ist ganz durchsichtig</translation>
    </message>
    <message>
        <source>it draws nothing at %1 pixels</source>
        <translation>sie zeichnet bei %1 Pixeln nichts</translation>
    </message>
    <message>
        <source>%1: colour masks for %2 bits per pixel</source>
        <translation>%1: Farbmasken bei %2 Bit pro Pixel</translation>
    </message>
    <message>
        <source>compressed bitmaps are not supported</source>
        <translation>komprimierte Bitmaps werden nicht unterstützt</translation>
    </message>
    <message>
        <source>%1 is compressed with %2</source>
        <translation>%1 ist mit %2 komprimiert</translation>
    </message>
    <message>
        <source>%1: an unknown compression (%2)</source>
        <translation>%1: eine unbekannte Kompression (%2)</translation>
    </message>
    <message>
        <source>%1: a pixel&apos;s colour index, %2, is past the end of its palette of %3 colours</source>
        <translation>%1: der Farbindex eines Pixels, %2, liegt hinter dem Ende seiner Palette von %3 Farben</translation>
    </message>
    <message>
        <source>its images are too small: at %1 pixels it draws only %2</source>
        <translation>ihre Bilder sind zu klein: bei %1 Pixeln zeichnet sie nur %2</translation>
    </message>
    <message>
        <source>%1: its header calls for colour masks that are not there</source>
        <translation>%1: sein Kopf verlangt Farbmasken, die fehlen</translation>
    </message>
    <message>
        <source>%1: its colour masks (%2) are not separate runs of bits</source>
        <translation>%1: seine Farbmasken (%2) sind keine getrennten Folgen von Bits</translation>
    </message>
</context>
<context>
    <name>StartupFailure</name>
    <message>
        <source>%1 will now close.</source>
        <translation>%1 wird jetzt beendet.</translation>
    </message>
    <message>
        <source>%1 cannot start, because its menu cannot be built.

%2

Install %1 again; if that does not help, report this message to its developers. %3</source>
        <translation>%1 kann nicht gestartet werden, weil sein Menü nicht erstellt werden kann.

%2

Installieren Sie %1 erneut; hilft das nicht, schicken Sie diese Meldung seinen Entwicklern. %3</translation>
    </message>
    <message>
        <source>The icon file &quot;%1&quot; cannot be loaded: %2</source>
        <translation>Die Symboldatei „%1“ kann nicht geladen werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 cannot start, because it cannot tell which folder it was started from, and its menu icons are in that folder.

%2

Start %1 from a folder whose full name is valid UTF-8 and shorter than %n bytes, with its &quot;Images&quot; folder beside it, or install %1 again. %3</source>
        <translation>
            <numerusform>%1 kann nicht gestartet werden, weil es nicht feststellen kann, aus welchem Ordner es gestartet wurde, und seine Menüsymbole in diesem Ordner liegen.

%2

Starten Sie %1 aus einem Ordner, dessen vollständiger Name gültiges UTF-8 und kürzer als %n Byte ist, mit seinem Ordner „Images“ daneben, oder installieren Sie %1 erneut. %3</numerusform>
            <numerusform>%1 kann nicht gestartet werden, weil es nicht feststellen kann, aus welchem Ordner es gestartet wurde, und seine Menüsymbole in diesem Ordner liegen.

%2

Starten Sie %1 aus einem Ordner, dessen vollständiger Name gültiges UTF-8 und kürzer als %n Bytes ist, mit seinem Ordner „Images“ daneben, oder installieren Sie %1 erneut. %3</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 cannot start, because one of its menu icons cannot be loaded.

%2

Put the &quot;Images&quot; folder with all its icon files back beside the program, in &quot;%3&quot;, or install %1 again. %4</source>
        <translation>%1 kann nicht gestartet werden, weil eines seiner Menüsymbole nicht geladen werden kann.

%2

Legen Sie den Ordner „Images“ mit allen seinen Symboldateien wieder neben das Programm, in „%3“, oder installieren Sie %1 erneut. %4</translation>
    </message>
</context>
<context>
    <name>clicklog::ClickLog</name>
    <message>
        <source>Copy &amp;Whole Log</source>
        <translation>&amp;Ganzes Protokoll kopieren</translation>
    </message>
</context>
</TS>
