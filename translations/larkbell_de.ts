<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: larkbell [/H | --hidden] [/S&lt;n&gt; | --profile N] [COMMAND]

Without a command Larkbell opens its window and watches the POP3 mailbox of
settings profile N (0 when none is given).
Exit status: 0 done, 1 failed or stopped, 2 unusable command line (or no server
or user name set). Ctrl+C or SIGTERM is the normal end of --watch: 0.

Commands:
  --check [--json] [--new]         check once; list the messages, one per line
                                   (index, sender, subject, date, size, by tabs);
                                   --new: only those never announced before
  --watch                          check at once, then at the interval, until
                                   Ctrl+C or SIGTERM
  --view N [--source]              check, then show message N as it reads;
                                   --source: exactly as the server sent it
  --delete N [--yes]               check, then delete message N on the server
  --verbose                        with the four above: print every step; without
                                   it only results and errors are printed
  --config get SECTION NAME        print one setting
  --config set SECTION NAME VALUE  change one setting
  --config list                    print every setting of the profile
  --set-password                   read the POP3 password from standard input
  --sign-in                        sign in to the provider (OAuth 2.0) in the
                                   browser and keep the sign-in for the checks
  -V, --version                    print the version
  -h, --help                       print this text

Sections: POP, Checking, Logging, Notify, "User Interface", "Remote Access",
OAuth.
Example: larkbell --config set POP "Server Name" pop.example.org
"Security" takes none, starttls (or stls) or tls; "Port" 0 is the default
port of the security (110, or 995 for tls).
Passwords are never taken from the command line; use --set-password.
An option's value may also be joined to it: --profile=2, --view=3. "--" ends
the options.
</source>
        <translation>Aufruf: larkbell [/H | --hidden] [/S&lt;n&gt; | --profile N] [BEFEHL]

Ohne Befehl öffnet Larkbell sein Fenster und überwacht das POP3-Postfach des
Einstellungsprofils N (0, wenn keines angegeben ist).
Rückgabewert: 0 erledigt, 1 fehlgeschlagen oder abgebrochen, 2 unbrauchbare
Befehlszeile (oder kein Server- bzw. Benutzername eingestellt). Strg+C oder SIGTERM
ist das normale Ende von --watch: 0.

Befehle:
  --check [--json] [--new]         einmal prüfen; die Nachrichten zeilenweise ausgeben
                                   (Nummer, Absender, Betreff, Datum, Größe, durch
                                   Tabulatoren getrennt); --new: nur die noch nie
                                   gemeldeten
  --watch                          sofort prüfen, dann im Intervall, bis Strg+C oder
                                   SIGTERM
  --view N [--source]              prüfen, dann Nachricht N lesbar anzeigen;
                                   --source: genau so, wie der Server sie sandte
  --delete N [--yes]               prüfen, dann Nachricht N auf dem Server löschen
  --verbose                        mit den vier obigen: jeden Schritt ausgeben; ohne
                                   es nur Ergebnisse und Fehler
  --config get ABSCHNITT NAME      eine Einstellung ausgeben
  --config set ABSCHNITT NAME WERT eine Einstellung ändern
  --config list                    alle Einstellungen des Profils ausgeben
  --set-password                   das POP3-Passwort von der Standardeingabe lesen
  --sign-in                        beim Anbieter (OAuth 2.0) im Browser anmelden und
                                   die Anmeldung für die Prüfungen behalten
  -V, --version                    die Version ausgeben
  -h, --help                       diesen Text ausgeben

Abschnitte: POP, Checking, Logging, Notify, "User Interface", "Remote Access",
OAuth.
Beispiel: larkbell --config set POP "Server Name" pop.example.org
"Security" nimmt none, starttls (oder stls) oder tls; "Port" 0 ist der übliche
Port der Sicherheit (110, oder 995 für tls).
Passwörter werden nie von der Befehlszeile genommen; verwenden Sie --set-password.
Der Wert einer Option kann auch angehängt werden: --profile=2, --view=3. "--" beendet
die Optionen.
</translation>
    </message>
</context>
<context>
    <name>ControlHelp</name>
    <message>
        <source>Closes the options without keeping the changes made since the last Apply.</source>
        <translation>Schließt die Optionen, ohne die Änderungen seit dem letzten Übernehmen zu behalten.</translation>
    </message>
    <message>
        <source>Opens the help page of the settings on display.</source>
        <translation>Öffnet die Hilfeseite der angezeigten Einstellungen.</translation>
    </message>
    <message>
        <source>Keeps every change, saves the settings and closes the options.</source>
        <translation>Behält alle Änderungen, speichert die Einstellungen und schließt die Optionen.</translation>
    </message>
    <message>
        <source>Keeps every change and saves the settings now; the options stay open.</source>
        <translation>Behält alle Änderungen und speichert die Einstellungen sofort; die Optionen bleiben offen.</translation>
    </message>
    <message>
        <source>Opens a file dialog. The file you choose replaces the whole text of the box beside this button.</source>
        <translation>Öffnet einen Dateidialog. Die gewählte Datei ersetzt den ganzen Text des Feldes neben dieser Schaltfläche.</translation>
    </message>
    <message>
        <source>Your user name on the POP3 server, sent when Larkbell logs in.</source>
        <translation>Ihr Benutzername auf dem POP3-Server, den Larkbell bei der Anmeldung sendet.</translation>
    </message>
    <message>
        <source>Your password on the POP3 server. It is saved enciphered, and only while Save Password is on.</source>
        <translation>Ihr Passwort auf dem POP3-Server. Es wird verschlüsselt gespeichert, und nur solange „Passwort speichern“ eingeschaltet ist.</translation>
    </message>
    <message>
        <source>The name or the address of your POP3 server, for example pop.example.org.</source>
        <translation>Der Name oder die Adresse Ihres POP3-Servers, zum Beispiel pop.example.org.</translation>
    </message>
    <message>
        <source>Asks for the password each time before a message is viewed or deleted.</source>
        <translation>Fragt jedes Mal nach dem Passwort, bevor eine Nachricht angezeigt oder gelöscht wird.</translation>
    </message>
    <message>
        <source>Asks for the password once, when Larkbell starts.</source>
        <translation>Fragt einmal nach dem Passwort, wenn Larkbell startet.</translation>
    </message>
    <message>
        <source>Saves the password with the settings, so that the next start has it. When off, the password is forgotten when Larkbell ends.</source>
        <translation>Speichert das Passwort mit den Einstellungen, damit der nächste Start es hat. Ausgeschaltet wird das Passwort vergessen, wenn Larkbell endet.</translation>
    </message>
    <message>
        <source>How the connection to the server is protected. None: nothing is encrypted. STLS: a plain connection is switched to TLS before logging in. TLS: encrypted from the start. With STLS and TLS the server's certificate and name are checked.</source>
        <translation>Wie die Verbindung zum Server geschützt ist. Keine: nichts wird verschlüsselt. STLS: eine unverschlüsselte Verbindung wird vor der Anmeldung auf TLS umgestellt. TLS: von Anfang an verschlüsselt. Mit STLS und TLS werden das Zertifikat und der Name des Servers geprüft.</translation>
    </message>
    <message>
        <source>The server's port. Default: 110 with None and STLS, 995 with TLS (or the numbers that the system's service list gives).</source>
        <translation>Der Port des Servers. Vorgabe: 110 mit Keine und STLS, 995 mit TLS (oder die Nummern aus der Dienstliste des Systems).</translation>
    </message>
    <message>
        <source>A file of certificate authorities (PEM) that the server's certificate must come from. When empty, the system's authorities are used.</source>
        <translation>Eine Datei mit Zertifizierungsstellen (PEM), von denen das Zertifikat des Servers stammen muss. Leer werden die Zertifizierungsstellen des Systems verwendet.</translation>
    </message>
    <message>
        <source>Where the POP3 and dial-up passwords are kept: in the desktop's keyring (GNOME Keyring, KWallet), or enciphered in the settings file with the key file beside it. Changing it moves both passwords when you press OK or Apply.</source>
        <translation>Wo die Passwörter für POP3 und die Einwahl aufbewahrt werden: im Schlüsselbund der Arbeitsumgebung (GNOME Keyring, KWallet) oder verschlüsselt in der Einstellungsdatei mit der Schlüsseldatei daneben. Eine Änderung verschiebt beide Passwörter, wenn Sie OK oder Übernehmen drücken.</translation>
    </message>
    <message>
        <source>Checks the mailbox once, right after Larkbell starts.</source>
        <translation>Prüft das Postfach einmal, gleich nachdem Larkbell gestartet ist.</translation>
    </message>
    <message>
        <source>Starts Larkbell with its window minimised.</source>
        <translation>Startet Larkbell mit minimiertem Fenster.</translation>
    </message>
    <message>
        <source>Checks the mailbox again and again, at the interval below.</source>
        <translation>Prüft das Postfach immer wieder, im unten eingestellten Intervall.</translation>
    </message>
    <message>
        <source>The time between two automatic checks: minutes (0 to 1000) and seconds (0 to 60).</source>
        <translation>Die Zeit zwischen zwei automatischen Prüfungen: Minuten (0 bis 1000) und Sekunden (0 bis 60).</translation>
    </message>
    <message>
        <source>Keeps the list of messages on disk, so that mail announced once is never announced again, also after a restart, and a check reads only the new messages. Off: each run starts afresh.</source>
        <translation>Bewahrt die Liste der Nachrichten auf der Festplatte auf, sodass eine einmal gemeldete E-Mail nie wieder gemeldet wird, auch nach einem Neustart, und eine Prüfung nur die neuen Nachrichten liest. Aus: jeder Lauf beginnt von vorn.</translation>
    </message>
    <message>
        <source>Plays the wave file named below when new mail arrives.</source>
        <translation>Spielt die unten genannte Wave-Datei ab, wenn neue E-Mail ankommt.</translation>
    </message>
    <message>
        <source>The wave file played on new mail. Play lets you hear it now.</source>
        <translation>Die Wave-Datei, die bei neuer E-Mail abgespielt wird. Mit „Abspielen“ hören Sie sie jetzt.</translation>
    </message>
    <message>
        <source>Sounds a short beep when new mail arrives.</source>
        <translation>Gibt einen kurzen Piepton aus, wenn neue E-Mail ankommt.</translation>
    </message>
    <message>
        <source>Shows a message box when new mail arrives.</source>
        <translation>Zeigt ein Meldungsfenster, wenn neue E-Mail ankommt.</translation>
    </message>
    <message>
        <source>Shows a passing desktop notification when new mail arrives.</source>
        <translation>Zeigt eine kurze Desktop-Benachrichtigung, wenn neue E-Mail ankommt.</translation>
    </message>
    <message>
        <source>Writes the conversation with the POP3 server to the log file named below. Passwords are never written.</source>
        <translation>Schreibt das Gespräch mit dem POP3-Server in die unten genannte Protokolldatei. Passwörter werden nie geschrieben.</translation>
    </message>
    <message>
        <source>The file that the log is written to. Reset log empties it now.</source>
        <translation>Die Datei, in die das Protokoll geschrieben wird. „Protokoll leeren“ leert sie sofort.</translation>
    </message>
    <message>
        <source>Shows errors in a message box too, not only in the status bar.</source>
        <translation>Zeigt Fehler auch in einem Meldungsfenster, nicht nur in der Statusleiste.</translation>
    </message>
    <message>
        <source>The command line of your mail reader, started by Run External Reader. When empty, the desktop's default mail program is started.</source>
        <translation>Die Befehlszeile Ihres E-Mail-Programms, gestartet mit „E-Mail-Programm starten“. Leer wird das Standard-E-Mail-Programm der Arbeitsumgebung gestartet.</translation>
    </message>
    <message>
        <source>Starts the program named below when new mail arrives. In its command line, %n stands for the number of messages.</source>
        <translation>Startet das unten genannte Programm, wenn neue E-Mail ankommt. In seiner Befehlszeile steht %n für die Zahl der Nachrichten.</translation>
    </message>
    <message>
        <source>Does not start the program for the first new mail found after Larkbell starts or after the list was cleared.</source>
        <translation>Startet das Programm nicht für die erste neue E-Mail, die nach dem Start von Larkbell oder nach dem Leeren der Liste gefunden wird.</translation>
    </message>
    <message>
        <source>Tests the network connection before each check. When no connection is up, Larkbell brings up the connection chosen below if Dial In is on, and otherwise reports that the network is not connected.</source>
        <translation>Prüft die Netzwerkverbindung vor jeder Prüfung. Besteht keine Verbindung, baut Larkbell die unten gewählte Verbindung auf, wenn „Verbinden“ eingeschaltet ist, und meldet sonst, dass das Netzwerk nicht verbunden ist.</translation>
    </message>
    <message>
        <source>Brings up the connection chosen below when a check finds no connection up.</source>
        <translation>Baut die unten gewählte Verbindung auf, wenn eine Prüfung keine bestehende Verbindung findet.</translation>
    </message>
    <message>
        <source>Asks before taking down a connection that Larkbell brought up itself, once the check is over. When off, that connection is taken down without a question. A connection that Larkbell did not bring up is never taken down.</source>
        <translation>Fragt, bevor eine Verbindung getrennt wird, die Larkbell selbst aufgebaut hat, sobald die Prüfung vorbei ist. Ausgeschaltet wird diese Verbindung ohne Frage getrennt. Eine Verbindung, die Larkbell nicht aufgebaut hat, wird nie getrennt.</translation>
    </message>
    <message>
        <source>The minutes between two automatic checks while no connection is up.</source>
        <translation>Die Minuten zwischen zwei automatischen Prüfungen, solange keine Verbindung besteht.</translation>
    </message>
    <message>
        <source>The connection that Larkbell brings up: one of the system's connections.</source>
        <translation>Die Verbindung, die Larkbell aufbaut: eine der Verbindungen des Systems.</translation>
    </message>
    <message>
        <source>Opens the system's connection editor to create a new connection.</source>
        <translation>Öffnet den Verbindungseditor des Systems, um eine neue Verbindung anzulegen.</translation>
    </message>
    <message>
        <source>Opens the system's connection editor on the connection chosen above.</source>
        <translation>Öffnet den Verbindungseditor des Systems mit der oben gewählten Verbindung.</translation>
    </message>
    <message>
        <source>The user name and password that Larkbell gives a VPN, mobile broadband or DSL connection when it brings the connection up. They are kept at once.</source>
        <translation>Benutzername und Passwort, die Larkbell einer VPN-, Mobilfunk- oder DSL-Verbindung beim Aufbau gibt. Sie werden sofort gespeichert.</translation>
    </message>
    <message>
        <source>The user name for the connection.</source>
        <translation>Der Benutzername für die Verbindung.</translation>
    </message>
    <message>
        <source>The password for the connection. It is saved enciphered.</source>
        <translation>Das Passwort für die Verbindung. Es wird verschlüsselt gespeichert.</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>Larkbell Help</source>
        <translation>Larkbell-Hilfe</translation>
    </message>
</context>
<context>
    <name>Modules</name>
    <message>
        <source>desktop notifications cannot be shown: %1</source>
        <translation>Desktop-Benachrichtigungen können nicht angezeigt werden: %1</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>the module %1 is not installed (looked in %2); install larkbell again (make install) to have it</source>
        <translation>das Modul %1 ist nicht installiert (gesucht in %2); installieren Sie larkbell erneut (make install), um es zu bekommen</translation>
    </message>
    <message>
        <source>the module %1 cannot be loaded (%2); install larkbell again (make install) to repair it</source>
        <translation>das Modul %1 kann nicht geladen werden (%2); installieren Sie larkbell erneut (make install), um es zu reparieren</translation>
    </message>
    <message>
        <source>unknown reason</source>
        <translation>unbekannter Grund</translation>
    </message>
    <message>
        <source>the module %1 lacks %2 (it belongs to another version); install larkbell again (make install)</source>
        <translation>dem Modul %1 fehlt %2 (es gehört zu einer anderen Version); installieren Sie larkbell erneut (make install)</translation>
    </message>
    <message>
        <source>the module %1 belongs to another version; install larkbell again (make install)</source>
        <translation>das Modul %1 gehört zu einer anderen Version; installieren Sie larkbell erneut (make install)</translation>
    </message>
</context>
<context>
    <name>OAuthSignIn</name>
    <message>
        <source>Sign I&amp;n...</source>
        <translation>&amp;Anmelden...</translation>
    </message>
    <message>
        <source>Not signed in with OAuth 2.0</source>
        <translation>Nicht mit OAuth 2.0 angemeldet</translation>
    </message>
    <message>
        <source>Signed in with OAuth 2.0</source>
        <translation>Mit OAuth 2.0 angemeldet</translation>
    </message>
    <message>
        <source>The provider needs the client id that you registered for Larkbell (the README says how):</source>
        <translation>Der Anbieter braucht die Client-ID, die Sie für Larkbell registriert haben (die README sagt, wie):</translation>
    </message>
    <message>
        <source>Fill in the user name and the server name before signing in.</source>
        <translation>Füllen Sie vor der Anmeldung den Benutzernamen und den Servernamen aus.</translation>
    </message>
    <message>
        <source>Sign in to your provider in the browser...</source>
        <translation>Melden Sie sich im Browser bei Ihrem Anbieter an...</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>OptionTexts</name>
    <message>
        <source>S&amp;ecurity</source>
        <translation>Sic&amp;herheit</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>STLS</source>
        <translation>STLS</translation>
    </message>
    <message>
        <source>TLS</source>
        <translation>TLS</translation>
    </message>
    <message>
        <source>Po&amp;rt</source>
        <translation>Po&amp;rt</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Vorgabe</translation>
    </message>
    <message>
        <source>&amp;CA File</source>
        <translation>&amp;CA-Datei</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Certificate Files</source>
        <translation>Zertifikatsdateien</translation>
    </message>
    <message>
        <source>*.pem *.crt</source>
        <translation>*.pem *.crt</translation>
    </message>
    <message>
        <source>Choose a file of certificate authorities</source>
        <translation>Eine Datei mit Zertifizierungsstellen wählen</translation>
    </message>
    <message>
        <source>&amp;Keep passwords in</source>
        <translation>Passwörter aufbe&amp;wahren in</translation>
    </message>
    <message>
        <source>the desktop's keyring</source>
        <translation>im Schlüsselbund der Arbeitsumgebung</translation>
    </message>
    <message>
        <source>the settings file, enciphered</source>
        <translation>in der Einstellungsdatei, verschlüsselt</translation>
    </message>
    <message>
        <source>Sign-&amp;in</source>
        <translation>An&amp;meldung</translation>
    </message>
    <message>
        <source>Automatic (the strongest the server offers)</source>
        <translation>Automatisch (die stärkste, die der Server anbietet)</translation>
    </message>
    <message>
        <source>&amp;Desktop Notification</source>
        <translation>Desktop-&amp;Benachrichtigung</translation>
    </message>
    <message>
        <source>The settings were not all stored: %1. They are kept for the next try.</source>
        <translation>Die Einstellungen wurden nicht alle gespeichert: %1. Sie bleiben für den nächsten Versuch erhalten.</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>&amp;What's This?</source>
        <translation>&amp;Was ist das?</translation>
    </message>
</context>
<context>
    <name>PrintRows</name>
    <message>
        <source>Save as &amp;PDF...</source>
        <translation>Als &amp;PDF speichern...</translation>
    </message>
    <message>
        <source>Save the list as a PDF file</source>
        <translation>Die Liste als PDF-Datei speichern</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <source>The PDF file could not be written.</source>
        <translation>Die PDF-Datei konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>RemoteAccessTexts</name>
    <message>
        <source>The connection editor (nm-connection-editor, in the package network-manager-gnome) is not installed. Connections can be created and edited in the system's network settings.</source>
        <translation>Der Verbindungseditor (nm-connection-editor, im Paket network-manager-gnome) ist nicht installiert. Verbindungen lassen sich in den Netzwerkeinstellungen des Systems anlegen und bearbeiten.</translation>
    </message>
    <message>
        <source>The connection editor could not be started.</source>
        <translation>Der Verbindungseditor konnte nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>: no answer within %1 seconds from %2</source>
        <translation>: keine Antwort innerhalb von %1 Sekunden von %2</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds</source>
        <translation>%1 hat nicht innerhalb von %2 Sekunden geantwortet</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>unterbrochen</translation>
    </message>
    <message>
        <source>no answer in time</source>
        <translation>keine Antwort in der Zeit</translation>
    </message>
    <message>
        <source>waiting on the socket failed</source>
        <translation>das Warten auf den Socket ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>not connected</source>
        <translation>nicht verbunden</translation>
    </message>
    <message>
        <source>TLS is already running</source>
        <translation>TLS läuft bereits</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>no key file is named</source>
        <translation>es ist keine Schlüsseldatei genannt</translation>
    </message>
    <message>
        <source>no key file can be made at %1: </source>
        <translation>unter %1 kann keine Schlüsseldatei angelegt werden: </translation>
    </message>
    <message>
        <source>its folder cannot be made</source>
        <translation>ihr Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the system's random source cannot be read</source>
        <translation>die Zufallsquelle des Systems kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the key file %1 exists already</source>
        <translation>die Schlüsseldatei %1 gibt es bereits</translation>
    </message>
    <message>
        <source>the key file %1</source>
        <translation>die Schlüsseldatei %1</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 gibt es nicht</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine normale Datei</translation>
    </message>
    <message>
        <source>%1 is larger than 4 KiB, which no key file is</source>
        <translation>%1 ist größer als 4 KiB, was keine Schlüsseldatei ist</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>%1 holds no key (its first line is empty)</source>
        <translation>%1 enthält keinen Schlüssel (ihre erste Zeile ist leer)</translation>
    </message>
    <message>
        <source>to keep the passwords in the key file instead: larkbell --config set POP "Password Store" file</source>
        <translation>um die Passwörter stattdessen mit der Schlüsseldatei aufzubewahren: larkbell --config set POP "Password Store" file</translation>
    </message>
    <message>
        <source>the desktop keyring cannot be used: %1, or keep the password in the key file (larkbell --config set POP "Password Store" file)</source>
        <translation>der Schlüsselbund der Arbeitsumgebung kann nicht verwendet werden: %1, oder bewahren Sie das Passwort mit der Schlüsseldatei auf (larkbell --config set POP "Password Store" file)</translation>
    </message>
    <message>
        <source>the settings folder</source>
        <translation>der Einstellungsordner</translation>
    </message>
    <message>
        <source>the settings file</source>
        <translation>die Einstellungsdatei</translation>
    </message>
    <message>
        <source>the key file</source>
        <translation>die Schlüsseldatei</translation>
    </message>
    <message>
        <source>the file</source>
        <translation>die Datei</translation>
    </message>
    <message>
        <source>%1 is not a folder, so it is not used; put the right one there or move what is there away</source>
        <translation>%1 ist kein Ordner und wird deshalb nicht verwendet; legen Sie den richtigen dorthin oder verschieben Sie, was dort ist</translation>
    </message>
    <message>
        <source>%1 is not a regular file, so it is not used; put the right one there or move what is there away</source>
        <translation>%1 ist keine normale Datei und wird deshalb nicht verwendet; legen Sie die richtige dorthin oder verschieben Sie, was dort ist</translation>
    </message>
    <message>
        <source>%1 belongs to another user (uid %2), so it is not used; it must belong to uid %3</source>
        <translation>%1 gehört einem anderen Benutzer (uid %2) und wird deshalb nicht verwendet; es muss uid %3 gehören</translation>
    </message>
    <message>
        <source>%1 is shared with other users, so it is not used</source>
        <translation>%1 wird mit anderen Benutzern geteilt und deshalb nicht verwendet</translation>
    </message>
    <message>
        <source>%1 can be changed by other users and its mode cannot be set to 0700</source>
        <translation>%1 kann von anderen Benutzern geändert werden, und die Rechte lassen sich nicht auf 0700 setzen</translation>
    </message>
    <message>
        <source>%1 can be read by other users and its mode cannot be set to 0600</source>
        <translation>%1 kann von anderen Benutzern gelesen werden, und die Rechte lassen sich nicht auf 0600 setzen</translation>
    </message>
    <message>
        <source>%1 could be changed by other users; it is now mode 0700</source>
        <translation>%1 konnte von anderen Benutzern geändert werden; die Rechte sind jetzt 0700</translation>
    </message>
    <message>
        <source>%1 could be read by other users; it is now mode 0600</source>
        <translation>%1 konnte von anderen Benutzern gelesen werden; die Rechte sind jetzt 0600</translation>
    </message>
    <message>
        <source>the desktop keyring did not answer: %1; going on without the POP3 password</source>
        <translation>der Schlüsselbund der Arbeitsumgebung hat nicht geantwortet: %1; es geht ohne das POP3-Passwort weiter</translation>
    </message>
    <message>
        <source>the stored POP3 password cannot be read with the key file %1 (the key file is missing, holds another key or the stored text is damaged); put the right key file there, or set the password again with larkbell --set-password</source>
        <translation>das gespeicherte POP3-Passwort kann mit der Schlüsseldatei %1 nicht gelesen werden (die Schlüsseldatei fehlt, enthält einen anderen Schlüssel, oder der gespeicherte Text ist beschädigt); legen Sie die richtige Schlüsseldatei dorthin oder setzen Sie das Passwort mit larkbell --set-password neu</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> und %1 weitere</translation>
    </message>
    <message>
        <source>the settings file %1 has a line that cannot be read (line %2): neither a setting with "=", a [section] nor a ;comment; it is skipped and kept as it is; correct or remove it in an editor</source>
        <translation>die Einstellungsdatei %1 hat eine Zeile, die nicht gelesen werden kann (Zeile %2): weder eine Einstellung mit „=“ noch ein [Abschnitt] noch ein ;Kommentar; sie wird übergangen und bleibt, wie sie ist; berichtigen oder entfernen Sie sie in einem Editor</translation>
    </message>
    <message>
        <source>the settings file %1 has lines that cannot be read (line %2): neither a setting with "=", a [section] nor a ;comment; they are skipped and kept as they are; correct or remove them in an editor</source>
        <translation>die Einstellungsdatei %1 hat Zeilen, die nicht gelesen werden können (Zeile %2): weder eine Einstellung mit „=“ noch ein [Abschnitt] noch ein ;Kommentar; sie werden übergangen und bleiben, wie sie sind; berichtigen oder entfernen Sie sie in einem Editor</translation>
    </message>
    <message>
        <source>the settings file %1</source>
        <translation>die Einstellungsdatei %1</translation>
    </message>
    <message>
        <source>%1 is not a regular file, so it is not read; put the settings file there, or move what is there away to start from the defaults</source>
        <translation>%1 ist keine normale Datei und wird deshalb nicht gelesen; legen Sie die Einstellungsdatei dorthin, oder verschieben Sie, was dort ist, um mit den Vorgaben zu beginnen</translation>
    </message>
    <message>
        <source>%1 is larger than 1 MiB, which no settings file is, so it is not read; put the right file there, or move this one away to start from the defaults</source>
        <translation>%1 ist größer als 1 MiB, was keine Einstellungsdatei ist, und wird deshalb nicht gelesen; legen Sie die richtige Datei dorthin, oder verschieben Sie diese, um mit den Vorgaben zu beginnen</translation>
    </message>
    <message>
        <source>%1 cannot be read (%2); make it readable for its owner, or move it away to start from the defaults</source>
        <translation>%1 kann nicht gelesen werden (%2); machen Sie sie für ihren Eigentümer lesbar, oder verschieben Sie sie, um mit den Vorgaben zu beginnen</translation>
    </message>
    <message>
        <source>this program has no keyring access</source>
        <translation>dieses Programm hat keinen Zugang zum Schlüsselbund</translation>
    </message>
    <message>
        <source>there is no key in the key file %1</source>
        <translation>in der Schlüsseldatei %1 ist kein Schlüssel</translation>
    </message>
    <message>
        <source>the password cannot be stored: %1; the key file is never replaced (passwords stored with it would be lost), put the right one there or keep the password in the desktop keyring (larkbell --config set POP "Password Store" keyring)</source>
        <translation>das Passwort kann nicht gespeichert werden: %1; die Schlüsseldatei wird nie ersetzt (mit ihr gespeicherte Passwörter gingen verloren), legen Sie die richtige dorthin oder bewahren Sie das Passwort im Schlüsselbund der Arbeitsumgebung auf (larkbell --config set POP "Password Store" keyring)</translation>
    </message>
    <message>
        <source>the password cannot be enciphered</source>
        <translation>das Passwort kann nicht verschlüsselt werden</translation>
    </message>
    <message>
        <source>the password cannot be moved, since it cannot be read: %1</source>
        <translation>das Passwort kann nicht verschoben werden, da es nicht gelesen werden kann: %1</translation>
    </message>
    <message>
        <source>it did not keep the password</source>
        <translation>er hat das Passwort nicht behalten</translation>
    </message>
    <message>
        <source>the desktop keyring did not answer: %1; the password was not stored</source>
        <translation>der Schlüsselbund der Arbeitsumgebung hat nicht geantwortet: %1; das Passwort wurde nicht gespeichert</translation>
    </message>
    <message>
        <source>the password is in the settings file now, but the desktop keyring still holds a copy under "%1"</source>
        <translation>das Passwort ist jetzt in der Einstellungsdatei, aber der Schlüsselbund der Arbeitsumgebung hat noch eine Kopie unter „%1“</translation>
    </message>
    <message>
        <source>the settings cannot be written to %1</source>
        <translation>die Einstellungen können nicht nach %1 geschrieben werden</translation>
    </message>
    <message>
        <source>a value cannot be stored in %1</source>
        <translation>ein Wert kann nicht in %1 gespeichert werden</translation>
    </message>
</context>
<context>
    <name>SignIn</name>
    <message>
        <source>cannot listen on 127.0.0.1 for the browser's answer: %1</source>
        <translation>auf 127.0.0.1 kann nicht auf die Antwort des Browsers gewartet werden: %1</translation>
    </message>
    <message>
        <source>waiting for the browser failed: %1</source>
        <translation>das Warten auf den Browser ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Larkbell is signed in. You can close this page.</source>
        <translation>Larkbell ist angemeldet. Sie können diese Seite schließen.</translation>
    </message>
    <message>
        <source>Larkbell was not signed in: %1</source>
        <translation>Larkbell wurde nicht angemeldet: %1</translation>
    </message>
    <message>
        <source>Nothing here.</source>
        <translation>Hier ist nichts.</translation>
    </message>
    <message>
        <source>the provider refused the sign-in: %1</source>
        <translation>der Anbieter hat die Anmeldung abgelehnt: %1</translation>
    </message>
    <message>
        <source>no answer came from the browser; sign in again when you are ready</source>
        <translation>vom Browser kam keine Antwort; melden Sie sich erneut an, wenn Sie so weit sind</translation>
    </message>
    <message>
        <source>the sign-in was stopped</source>
        <translation>die Anmeldung wurde angehalten</translation>
    </message>
    <message>
        <source>no browser could be started (set $BROWSER, or install xdg-utils); open this page yourself: %1</source>
        <translation>es konnte kein Browser gestartet werden (setzen Sie $BROWSER oder installieren Sie xdg-utils); öffnen Sie diese Seite selbst: %1</translation>
    </message>
    <message>
        <source>the provider gave no refresh token; check the [OAuth] "Scope" (Microsoft needs offline_access)</source>
        <translation>der Anbieter hat kein Aktualisierungstoken gegeben; prüfen Sie [OAuth] "Scope" (Microsoft braucht offline_access)</translation>
    </message>
    <message>
        <source>the provider answered %1</source>
        <translation>der Anbieter antwortete %1</translation>
    </message>
    <message>
        <source>the provider's answer holds no bearer access token</source>
        <translation>die Antwort des Anbieters enthält kein Bearer-Zugriffstoken</translation>
    </message>
    <message>
        <source>not signed in as %1: run `larkbell --sign-in` or use "Sign In..." in the options, or add the account to the desktop's online accounts</source>
        <translation>nicht als %1 angemeldet: führen Sie `larkbell --sign-in` aus oder verwenden Sie „Anmelden...“ in den Optionen, oder fügen Sie das Konto den Online-Konten der Arbeitsumgebung hinzu</translation>
    </message>
    <message>
        <source>the sign-in of %1 has ended (%2); sign in again with `larkbell --sign-in` or "Sign In..."</source>
        <translation>die Anmeldung von %1 ist abgelaufen (%2); melden Sie sich mit `larkbell --sign-in` oder „Anmelden...“ erneut an</translation>
    </message>
    <message>
        <source>no new access token: %1</source>
        <translation>kein neues Zugriffstoken: %1</translation>
    </message>
    <message>
        <source>the desktop's online accounts cannot be asked: %1</source>
        <translation>die Online-Konten der Arbeitsumgebung können nicht gefragt werden: %1</translation>
    </message>
    <message>
        <source>the password command could not be started (%1)</source>
        <translation>der Passwortbefehl konnte nicht gestartet werden (%1)</translation>
    </message>
    <message>
        <source>the password command did not finish within %1 seconds and was stopped</source>
        <translation>der Passwortbefehl wurde nicht innerhalb von %1 Sekunden fertig und wurde angehalten</translation>
    </message>
    <message>
        <source>the password command did not finish within %1 ms and was stopped</source>
        <translation>der Passwortbefehl wurde nicht innerhalb von %1 ms fertig und wurde angehalten</translation>
    </message>
    <message>
        <source>the password command printed too much and was stopped</source>
        <translation>der Passwortbefehl hat zu viel ausgegeben und wurde angehalten</translation>
    </message>
    <message>
        <source>the password command was ended by a signal</source>
        <translation>der Passwortbefehl wurde durch ein Signal beendet</translation>
    </message>
    <message>
        <source>the password command failed (exit status %1)</source>
        <translation>der Passwortbefehl ist fehlgeschlagen (Rückgabewert %1)</translation>
    </message>
    <message>
        <source>the password command printed no password</source>
        <translation>der Passwortbefehl hat kein Passwort ausgegeben</translation>
    </message>
    <message>
        <source>%1 would send the password readable without TLS</source>
        <translation>%1 würde das Passwort ohne TLS lesbar senden</translation>
    </message>
    <message>
        <source>the server offers only ways that send the password readable, and the connection has no TLS</source>
        <translation>der Server bietet nur Anmeldungen an, die das Passwort lesbar senden, und die Verbindung hat kein TLS</translation>
    </message>
    <message>
        <source>no access token for %1: sign in first, or set a "Password Command" that prints one</source>
        <translation>kein Zugriffstoken für %1: melden Sie sich zuerst an, oder setzen Sie einen "Password Command", der eines ausgibt</translation>
    </message>
    <message>
        <source>no password is set</source>
        <translation>es ist kein Passwort gesetzt</translation>
    </message>
    <message>
        <source>the password is empty</source>
        <translation>das Passwort ist leer</translation>
    </message>
    <message>
        <source>it holds a line break or another control character</source>
        <translation>es enthält einen Zeilenumbruch oder ein anderes Steuerzeichen</translation>
    </message>
    <message>
        <source>the server's challenge could not be answered</source>
        <translation>die Herausforderung des Servers konnte nicht beantwortet werden</translation>
    </message>
    <message>
        <source>the server's challenge is not base64</source>
        <translation>die Herausforderung des Servers ist nicht base64</translation>
    </message>
    <message>
        <source>the server asked for more than %1 rounds</source>
        <translation>der Server hat mehr als %1 Runden verlangt</translation>
    </message>
    <message>
        <source>the sign-in cannot reach the provider: %1</source>
        <translation>die Anmeldung erreicht den Anbieter nicht: %1</translation>
    </message>
</context>
<context>
    <name>Store</name>
    <message>
        <source>%1; new mail will be announced again</source>
        <translation>%1; neue E-Mail wird erneut gemeldet</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the store %1 is empty</source>
        <translation>der Speicher %1 ist leer</translation>
    </message>
    <message>
        <source>the store %1 is damaged: %2</source>
        <translation>der Speicher %1 ist beschädigt: %2</translation>
    </message>
    <message>
        <source>the store %1 cannot be read</source>
        <translation>der Speicher %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the store %1 is in use by another check for longer than %2 ms</source>
        <translation>der Speicher %1 wird länger als %2 ms von einer anderen Prüfung benutzt</translation>
    </message>
    <message>
        <source>the store %1 is on a read-only disk</source>
        <translation>der Speicher %1 liegt auf einem schreibgeschützten Datenträger</translation>
    </message>
    <message>
        <source>the lock file %1 cannot be opened: %2</source>
        <translation>die Sperrdatei %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>no store is open</source>
        <translation>es ist kein Speicher geöffnet</translation>
    </message>
    <message>
        <source>the store %1 cannot be opened</source>
        <translation>der Speicher %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>the store %1 is read-only</source>
        <translation>der Speicher %1 ist schreibgeschützt</translation>
    </message>
    <message>
        <source>the store %1 was written by a later version (schema %2)</source>
        <translation>der Speicher %1 wurde von einer neueren Version geschrieben (Schema %2)</translation>
    </message>
    <message>
        <source>the damaged store %1 cannot be set aside: %2</source>
        <translation>der beschädigte Speicher %1 kann nicht beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>the store %1 was damaged and set aside as %2; a new one cannot be made: %3</source>
        <translation>der Speicher %1 war beschädigt und wurde als %2 beiseitegelegt; ein neuer kann nicht angelegt werden: %3</translation>
    </message>
    <message>
        <source>the store %1 was damaged and has been set aside as %2</source>
        <translation>der Speicher %1 war beschädigt und wurde als %2 beiseitegelegt</translation>
    </message>
    <message>
        <source>the store %1 cannot be written</source>
        <translation>der Speicher %1 kann nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>Clear Mail Windows
Clear Mail Window</source>
        <translation>E-Mail-Fenster leeren
E-Mail-Fenster leeren</translation>
    </message>
    <message>
        <source>Change Larkbell options
Options</source>
        <translation>Larkbell-Optionen ändern
Optionen</translation>
    </message>
    <message>
        <source>Enable Notify
Toggle Larkbell AutoCheck</source>
        <translation>Benachrichtigung einschalten
Automatisches Prüfen ein- oder ausschalten</translation>
    </message>
    <message>
        <source>Check for new mail on server
Check Mail</source>
        <translation>Auf dem Server nach neuer E-Mail sehen
E-Mails prüfen</translation>
    </message>
    <message>
        <source>Interrupt Mail transfer
Stop current transfer</source>
        <translation>E-Mail-Übertragung unterbrechen
Laufende Übertragung anhalten</translation>
    </message>
    <message>
        <source>Hide Larkbell Main Window
Hide Larkbell Window</source>
        <translation>Hauptfenster von Larkbell verbergen
Larkbell-Fenster verbergen</translation>
    </message>
    <message>
        <source>Run External Mail Reader
Run External Mail Reader</source>
        <translation>Externes E-Mail-Programm starten
Externes E-Mail-Programm starten</translation>
    </message>
    <message>
        <source>View Selected Mail
View Selected Mail</source>
        <translation>Ausgewählte E-Mail anzeigen
Ausgewählte E-Mail anzeigen</translation>
    </message>
    <message>
        <source>Delete Selected Mail
Delete Selected Mail</source>
        <translation>Ausgewählte E-Mail löschen
Ausgewählte E-Mail löschen</translation>
    </message>
    <message>
        <source>Choose List View Font
Choose List View Font</source>
        <translation>Schriftart der Liste wählen
Schriftart der Liste wählen</translation>
    </message>
    <message>
        <source>Mail not checked yet</source>
        <translation>E-Mails noch nicht geprüft</translation>
    </message>
    <message>
        <source>Error: Host name lookup (DNS) cancel failed</source>
        <translation>Fehler: Abbruch der Namensauflösung (DNS) fehlgeschlagen</translation>
    </message>
    <message>
        <source>Error: Host name lookup (DNS) launch failed</source>
        <translation>Fehler: Start der Namensauflösung (DNS) fehlgeschlagen</translation>
    </message>
    <message>
        <source>Updating mail: Host name lookup (DNS) launched</source>
        <translation>E-Mails werden aktualisiert: Namensauflösung (DNS) gestartet</translation>
    </message>
    <message>
        <source>Mail update cancelled by user's request</source>
        <translation>Aktualisierung auf Wunsch des Benutzers abgebrochen</translation>
    </message>
    <message>
        <source>Error: Host name lookup (DNS) failed</source>
        <translation>Fehler: Namensauflösung (DNS) fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cancel update in progress</source>
        <translation>Abbruch der Aktualisierung läuft</translation>
    </message>
    <message>
        <source>No Messages in Box</source>
        <translation>Keine Nachrichten im Postfach</translation>
    </message>
    <message>
        <source>%d Messages in Box</source>
        <translation>%d Nachrichten im Postfach</translation>
    </message>
    <message>
        <source>Mail is being transfered, do you really want to exit ?</source>
        <translation>E-Mails werden gerade übertragen. Wollen Sie wirklich beenden?</translation>
    </message>
    <message>
        <source>Updating Mail: Host name lookup (DNS) succesfull</source>
        <translation>E-Mails werden aktualisiert: Namensauflösung (DNS) erfolgreich</translation>
    </message>
    <message>
        <source>Error: could not create socket</source>
        <translation>Fehler: Socket konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>Error: connection to POP3 server impossible</source>
        <translation>Fehler: Verbindung zum POP3-Server nicht möglich</translation>
    </message>
    <message>
        <source>Error: POP3 server said there is a problem</source>
        <translation>Fehler: Der POP3-Server meldet ein Problem</translation>
    </message>
    <message>
        <source>Error: could not send through socket</source>
        <translation>Fehler: Senden über den Socket nicht möglich</translation>
    </message>
    <message>
        <source>Error: problem while receiving through socket</source>
        <translation>Fehler: Problem beim Empfangen über den Socket</translation>
    </message>
    <message>
        <source>Config Error: Server Name, User Name or Password fields cannot be empty</source>
        <translation>Einstellungsfehler: Servername, Benutzername und Passwort dürfen nicht leer sein</translation>
    </message>
    <message>
        <source>Options for Larkbell</source>
        <translation>Optionen für Larkbell</translation>
    </message>
    <message>
        <source>Error: I could not run external mail reader</source>
        <translation>Fehler: Das externe E-Mail-Programm konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Error: POP3 Server refused USER ID</source>
        <translation>Fehler: Der POP3-Server hat die Benutzerkennung abgelehnt</translation>
    </message>
    <message>
        <source>Error: POP3 Server refused Username/Password</source>
        <translation>Fehler: Der POP3-Server hat Benutzername oder Passwort abgelehnt</translation>
    </message>
    <message>
        <source>Error: POP3 Server refused STAT command</source>
        <translation>Fehler: Der POP3-Server hat den Befehl STAT abgelehnt</translation>
    </message>
    <message>
        <source>Error: I could not spawn program on new mail</source>
        <translation>Fehler: Das Programm für neue E-Mail konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>You have New Mail</source>
        <translation>Sie haben neue E-Mail</translation>
    </message>
    <message>
        <source>Error: could not open logfile</source>
        <translation>Fehler: Die Protokolldatei konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Establishing connection to POP3 Server</source>
        <translation>Verbindung zum POP3-Server wird aufgebaut</translation>
    </message>
    <message>
        <source>Downloading Mail</source>
        <translation>E-Mail wird geladen</translation>
    </message>
    <message>
        <source>Searching Mail</source>
        <translation>E-Mail wird gesucht</translation>
    </message>
    <message>
        <source>Deleting Mail</source>
        <translation>E-Mail wird gelöscht</translation>
    </message>
    <message>
        <source>Disconnecting from POP3 Server</source>
        <translation>Verbindung zum POP3-Server wird getrennt</translation>
    </message>
    <message>
        <source>Searching for New Mail</source>
        <translation>Neue E-Mail wird gesucht</translation>
    </message>
    <message>
        <source>Getting Mail Sizes</source>
        <translation>Größen der E-Mails werden abgefragt</translation>
    </message>
    <message>
        <source>Sound could not be played succesfully</source>
        <translation>Der Klang konnte nicht abgespielt werden</translation>
    </message>
    <message>
        <source>Error: mail delete failed</source>
        <translation>Fehler: Löschen der E-Mail fehlgeschlagen</translation>
    </message>
    <message>
        <source>Network is not connnected</source>
        <translation>Das Netzwerk ist nicht verbunden</translation>
    </message>
    <message>
        <source>Connecting to your Internet Provider</source>
        <translation>Verbindung zu Ihrem Internetanbieter wird aufgebaut</translation>
    </message>
    <message>
        <source>Error: mail could not be found</source>
        <translation>Fehler: Die E-Mail wurde nicht gefunden</translation>
    </message>
    <message>
        <source>You have %1 mail in your box !
Should I disconnect Dial-Up Networking ?</source>
        <translation>Sie haben %1 E-Mail(s) im Postfach!
Soll die Einwahlverbindung getrennt werden?</translation>
    </message>
    <message>
        <source>An error occured!
Should I disconnect Dial-Up Networking ?</source>
        <translation>Ein Fehler ist aufgetreten!
Soll die Einwahlverbindung getrennt werden?</translation>
    </message>
    <message>
        <source>Transfer has been canceled !
Should I disconnect Dial-Up Networking ?</source>
        <translation>Die Übertragung wurde abgebrochen!
Soll die Einwahlverbindung getrennt werden?</translation>
    </message>
    <message>
        <source>Updating Mail</source>
        <translation>E-Mails werden aktualisiert</translation>
    </message>
    <message>
        <source>Mail transfer cancelled by user's request</source>
        <translation>E-Mail-Übertragung auf Wunsch des Benutzers abgebrochen</translation>
    </message>
    <message>
        <source>Mailbox cleared</source>
        <translation>Postfach geleert</translation>
    </message>
    <message>
        <source>Point your Web Browser to: </source>
        <translation>Öffnen Sie in Ihrem Webbrowser: </translation>
    </message>
    <message>
        <source>Error: dial in has failed (your provider could be busy or your settings incorrect)</source>
        <translation>Fehler: Die Einwahl ist fehlgeschlagen (Ihr Anbieter ist vielleicht besetzt, oder Ihre Einstellungen sind falsch)</translation>
    </message>
    <message>
        <source>Error: secure connection (TLS) to POP3 server failed</source>
        <translation>Fehler: Die sichere Verbindung (TLS) zum POP3-Server ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Error: POP3 server does not support STLS</source>
        <translation>Fehler: Der POP3-Server unterstützt STLS nicht</translation>
    </message>
    <message>
        <source>Error: POP3 server did not answer in time</source>
        <translation>Fehler: Der POP3-Server hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>Config Error: Server Name, User Name and Password cannot hold line breaks or other control characters</source>
        <translation>Einstellungsfehler: Servername, Benutzername und Passwort dürfen keine Zeilenumbrüche oder andere Steuerzeichen enthalten</translation>
    </message>
    <message>
        <source>1 new message</source>
        <translation>1 neue Nachricht</translation>
    </message>
    <message>
        <source>%d new messages</source>
        <translation>%d neue Nachrichten</translation>
    </message>
    <message>
        <source>and %d more</source>
        <translation>und %d weitere</translation>
    </message>
    <message>
        <source>Larkbell cannot remember this mailbox between runs, so mail already announced may be announced again. Checks go on. The reason:</source>
        <translation>Larkbell kann sich dieses Postfach nicht zwischen den Läufen merken, deshalb kann bereits gemeldete E-Mail erneut gemeldet werden. Die Prüfungen gehen weiter. Der Grund:</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Clear Mail Window</source>
        <translation>E-Mail-Fenster &amp;leeren</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>Print Pre&amp;view</source>
        <translation>Druck&amp;vorschau</translation>
    </message>
    <message>
        <source>&amp;Mail</source>
        <translation>&amp;E-Mail</translation>
    </message>
    <message>
        <source>&amp;Mail Options</source>
        <translation>E-Mail-&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Enable Notify</source>
        <translation>Benachrichtigung &amp;einschalten</translation>
    </message>
    <message>
        <source>&amp;Disable Notify</source>
        <translation>Benachrichtigung &amp;ausschalten</translation>
    </message>
    <message>
        <source>&amp;Check Mail</source>
        <translation>E-Mails &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Stop Mail Transfer</source>
        <translation>Übertragung an&amp;halten</translation>
    </message>
    <message>
        <source>&amp;Run External Reader</source>
        <translation>E-Mail-Programm &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Delete Selected Mail</source>
        <translation>Ausgewählte E-Mail &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;View Selected Mail</source>
        <translation>Ausgewählte E-Mail an&amp;zeigen</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Hide Larkbell</source>
        <translation>Larkbell &amp;verbergen</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Werkzeugleiste</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <source>&amp;List View Font</source>
        <translation>Schrift&amp;art der Liste</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Help Topics</source>
        <translation>&amp;Hilfethemen</translation>
    </message>
    <message>
        <source>World-Wide Web Pages</source>
        <translation>Seiten im World Wide Web</translation>
    </message>
    <message>
        <source>&amp;Home Page</source>
        <translation>&amp;Startseite</translation>
    </message>
    <message>
        <source>&amp;Frequently Asked Question</source>
        <translation>&amp;Häufige Fragen</translation>
    </message>
    <message>
        <source>&amp;Download Page</source>
        <translation>&amp;Download-Seite</translation>
    </message>
    <message>
        <source>&amp;About Larkbell</source>
        <translation>&amp;Über Larkbell</translation>
    </message>
    <message>
        <source>E&amp;nable Notify</source>
        <translation>Benachrichtigung ei&amp;nschalten</translation>
    </message>
    <message>
        <source>&amp;Exit Larkbell</source>
        <translation>Larkbell &amp;beenden</translation>
    </message>
    <message>
        <source>Larkbell Menu</source>
        <translation>Larkbell-Menü</translation>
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
        <source>&amp;Apply</source>
        <translation>&amp;Übernehmen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Please enter an integer.</source>
        <translation>Bitte geben Sie eine ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Please enter an integer between %1 and %2.</source>
        <translation>Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.</translation>
    </message>
    <message>
        <source>Please enter no more than %1 characters.</source>
        <translation>Bitte geben Sie höchstens %1 Zeichen ein.</translation>
    </message>
    <message>
        <source>Please enter a positive integer.</source>
        <translation>Bitte geben Sie eine positive ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Deleting Mail on the POP3 Server</source>
        <translation>E-Mail auf dem POP3-Server löschen</translation>
    </message>
    <message>
        <source>The following mail will be permanently destroyed. Please confirm.</source>
        <translation>Die folgende E-Mail wird endgültig gelöscht. Bitte bestätigen Sie.</translation>
    </message>
    <message>
        <source>&amp;Delete Mail</source>
        <translation>E-Mail &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Mail Quick View</source>
        <translation>E-Mail-Schnellansicht</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>POP3 Server</source>
        <translation>POP3-Server</translation>
    </message>
    <message>
        <source>POP3 Server Settings</source>
        <translation>POP3-Servereinstellungen</translation>
    </message>
    <message>
        <source>&amp;Login</source>
        <translation>&amp;Anmeldename</translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation>&amp;Passwort</translation>
    </message>
    <message>
        <source>&amp;Server Name</source>
        <translation>Server&amp;name</translation>
    </message>
    <message>
        <source>Password Options</source>
        <translation>Passwortoptionen</translation>
    </message>
    <message>
        <source>Ask on &amp;View and Delete</source>
        <translation>Beim Anzeigen und &amp;Löschen fragen</translation>
    </message>
    <message>
        <source>Ask at Star&amp;tup</source>
        <translation>Beim Star&amp;t fragen</translation>
    </message>
    <message>
        <source>Save Pass&amp;word</source>
        <translation>Passwort spei&amp;chern</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Startup</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>&amp;Check on Startup</source>
        <translation>Beim Start &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Start Hidden</source>
        <translation>&amp;Versteckt starten</translation>
    </message>
    <message>
        <source>Check &amp;every </source>
        <translation>Prüfen all&amp;e </translation>
    </message>
    <message>
        <source>minutes and</source>
        <translation>Minuten und</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>&amp;Remember seen mail between runs</source>
        <translation>Gesehene E-Mails zwischen den Läufen &amp;merken</translation>
    </message>
    <message>
        <source>Notify</source>
        <translation>Benachrichtigen</translation>
    </message>
    <message>
        <source>Sound Card Options</source>
        <translation>Soundkarte</translation>
    </message>
    <message>
        <source>Play &amp;wave file on new mail</source>
        <translation>Bei neuer E-Mail &amp;Wave-Datei abspielen</translation>
    </message>
    <message>
        <source>&amp;Play</source>
        <translation>&amp;Abspielen</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Under-Equipped Computer Options</source>
        <translation>Rechner ohne Soundkarte</translation>
    </message>
    <message>
        <source>&amp;Speaker Beep</source>
        <translation>&amp;Piepton</translation>
    </message>
    <message>
        <source>&amp;Message Box</source>
        <translation>&amp;Meldungsfenster</translation>
    </message>
    <message>
        <source>Wave Files</source>
        <translation>Wave-Dateien</translation>
    </message>
    <message>
        <source>*.wav</source>
        <translation>*.wav</translation>
    </message>
    <message>
        <source>Choose a new wave file to play</source>
        <translation>Eine neue Wave-Datei zum Abspielen wählen</translation>
    </message>
    <message>
        <source>Other Settings</source>
        <translation>Weitere Einstellungen</translation>
    </message>
    <message>
        <source>Logging</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Enable &amp;logging</source>
        <translation>Protokoll &amp;schreiben</translation>
    </message>
    <message>
        <source>&amp;Verbose</source>
        <translation>&amp;Ausführlich</translation>
    </message>
    <message>
        <source>&amp;Reset log</source>
        <translation>Protokoll &amp;leeren</translation>
    </message>
    <message>
        <source>User Interface</source>
        <translation>Benutzeroberfläche</translation>
    </message>
    <message>
        <source>&amp;Message Box on Errors</source>
        <translation>&amp;Meldungsfenster bei Fehlern</translation>
    </message>
    <message>
        <source>Log Files</source>
        <translation>Protokolldateien</translation>
    </message>
    <message>
        <source>*.log</source>
        <translation>*.log</translation>
    </message>
    <message>
        <source>Choose a file to save Log information</source>
        <translation>Eine Datei für das Protokoll wählen</translation>
    </message>
    <message>
        <source>&amp;Close to the tray</source>
        <translation>&amp;In den Infobereich schließen</translation>
    </message>
    <message>
        <source>Start at lo&amp;gin (hidden in the tray)</source>
        <translation>Bei der Anmeldung s&amp;tarten (versteckt im Infobereich)</translation>
    </message>
    <message>
        <source>Mail Reader</source>
        <translation>E-Mail-Programm</translation>
    </message>
    <message>
        <source>&amp;External e-Mail Reader</source>
        <translation>&amp;Externes E-Mail-Programm</translation>
    </message>
    <message>
        <source>&amp;Paging Options</source>
        <translation>&amp;Benachrichtigungsprogramm</translation>
    </message>
    <message>
        <source>&amp;Spawn program on new mail</source>
        <translation>Bei neuer E-Mail Programm &amp;starten</translation>
    </message>
    <message>
        <source>&amp;Not on first Transfer</source>
        <translation>&amp;Nicht bei der ersten Übertragung</translation>
    </message>
    <message>
        <source>B&amp;rowse</source>
        <translation>Du&amp;rchsuchen</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>*</source>
        <translation>*</translation>
    </message>
    <message>
        <source>Choose an externel mail reader</source>
        <translation>Ein externes E-Mail-Programm wählen</translation>
    </message>
    <message>
        <source>Choose a program to spawn on new mail</source>
        <translation>Ein Programm wählen, das bei neuer E-Mail startet</translation>
    </message>
    <message>
        <source>Other...</source>
        <translation>Andere...</translation>
    </message>
    <message>
        <source>Please enter the Password which will be used to connect to your Mail server</source>
        <translation>Bitte geben Sie das Passwort ein, mit dem die Verbindung zu Ihrem E-Mail-Server hergestellt wird</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Remote Access</source>
        <translation>Fernzugriff</translation>
    </message>
    <message>
        <source>&amp;Remote Access Options</source>
        <translation>&amp;Fernzugriff</translation>
    </message>
    <message>
        <source>&amp;Monitor Remote Access</source>
        <translation>Verbindung &amp;überwachen</translation>
    </message>
    <message>
        <source>&amp;Dial In when not connected</source>
        <translation>Ver&amp;binden, wenn keine Verbindung besteht</translation>
    </message>
    <message>
        <source>&amp;Ask for Disconnection</source>
        <translation>Vor dem &amp;Trennen fragen</translation>
    </message>
    <message>
        <source>Dial-In &amp;Interval</source>
        <translation>&amp;Intervall ohne Verbindung</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>&amp;Remote Access Service</source>
        <translation>&amp;Zu verwendende Verbindung</translation>
    </message>
    <message>
        <source>&amp;New Entry</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Edit Entry</source>
        <translation>B&amp;earbeiten</translation>
    </message>
    <message>
        <source>&amp;Log On As...</source>
        <translation>&amp;Anmelden als...</translation>
    </message>
    <message>
        <source>Login Information</source>
        <translation>Anmeldedaten</translation>
    </message>
    <message>
        <source>&amp;User Name</source>
        <translation>&amp;Benutzername</translation>
    </message>
    <message>
        <source>About Larkbell</source>
        <translation>Über Larkbell</translation>
    </message>
    <message>
        <source> for Linux v</source>
        <translation> für Linux v</translation>
    </message>
    <message>
        <source>A new-mail notifier for one POP3 mailbox</source>
        <translation>Ein Benachrichtiger für neue E-Mail in einem POP3-Postfach</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>UF</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>ROLL</translation>
    </message>
    <message>
        <source>%lu bytes</source>
        <translation>%lu Bytes</translation>
    </message>
    <message>
        <source>Too many rows</source>
        <translation>Zu viele Zeilen</translation>
    </message>
    <message>
        <source>Internal Error</source>
        <translation>Interner Fehler</translation>
    </message>
    <message>
        <source>1 Message in Box</source>
        <translation>1 Nachricht im Postfach</translation>
    </message>
    <message>
        <source> (last successful check at %s)</source>
        <translation> (letzte erfolgreiche Prüfung um %s)</translation>
    </message>
    <message>
        <source>&amp;Show Larkbell</source>
        <translation>Larkbell an&amp;zeigen</translation>
    </message>
    <message>
        <source>Larkbell keeps checking your mailbox from the tray, every %s. Choose Exit in its menu to quit.</source>
        <translation>Larkbell prüft Ihr Postfach weiter vom Infobereich aus, alle %s. Wählen Sie dort „Beenden“ im Menü, um das Programm zu schließen.</translation>
    </message>
    <message>
        <source>No mailbox is set up yet</source>
        <translation>Noch kein Postfach eingerichtet</translation>
    </message>
    <message>
        <source>&amp;Set Up Mailbox...</source>
        <translation>Postfach &amp;einrichten...</translation>
    </message>
    <message>
        <source>No messages</source>
        <translation>Keine Nachrichten</translation>
    </message>
    <message>
        <source>Password for %s:</source>
        <translation>Passwort für %s:</translation>
    </message>
    <message>
        <source>Larkbell</source>
        <translation>Larkbell</translation>
    </message>
    <message>
        <source>Print the list of messages
Print</source>
        <translation>Die Liste der Nachrichten drucken
Drucken</translation>
    </message>
    <message>
        <source>Show the printed pages of the list
Print Preview</source>
        <translation>Die gedruckten Seiten der Liste zeigen
Druckvorschau</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen
Über</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents
Exit</source>
        <translation>Das Programm beenden; fragt, ob Dokumente gespeichert werden sollen
Beenden</translation>
    </message>
    <message>
        <source>List Help topics
Help Index</source>
        <translation>Hilfethemen anzeigen
Hilfe-Index</translation>
    </message>
    <message>
        <source>Show or hide the toolbar
Toggle ToolBar</source>
        <translation>Werkzeugleiste zeigen oder verbergen
Werkzeugleiste umschalten</translation>
    </message>
    <message>
        <source>Show or hide the status bar
Toggle StatusBar</source>
        <translation>Statusleiste zeigen oder verbergen
Statusleiste umschalten</translation>
    </message>
    <message>
        <source>Waiting for Another Check of This Mailbox</source>
        <translation>Warten auf eine andere Prüfung dieses Postfachs</translation>
    </message>
    <message>
        <source>Show &amp;Source</source>
        <translation>&amp;Quelltext anzeigen</translation>
    </message>
    <message>
        <source>Error: POP3 Server cannot let you sign in now; Larkbell tries again later</source>
        <translation>Fehler: Der POP3-Server lässt die Anmeldung jetzt nicht zu; Larkbell versucht es später wieder</translation>
    </message>
    <message>
        <source>Error: POP3 Server refused the sign-in</source>
        <translation>Fehler: Der POP3-Server hat die Anmeldung abgelehnt</translation>
    </message>
    <message>
        <source>Error: POP3 Server offers no way to sign in that keeps the password safe</source>
        <translation>Fehler: Der POP3-Server bietet keine Anmeldung an, die das Passwort schützt</translation>
    </message>
    <message>
        <source>Error: the password or access token could not be obtained</source>
        <translation>Fehler: Das Passwort oder das Zugriffstoken konnte nicht beschafft werden</translation>
    </message>
    <message>
        <source>Error: the sign-in could not be completed</source>
        <translation>Fehler: Die Anmeldung konnte nicht abgeschlossen werden</translation>
    </message>
    <message>
        <source>Error: POP3 Server refused the access token</source>
        <translation>Fehler: Der POP3-Server hat das Zugriffstoken abgelehnt</translation>
    </message>
    <message>
        <source>Automatic checks wait until the password or the settings change</source>
        <translation>Automatische Prüfungen warten, bis sich das Passwort oder die Einstellungen ändern</translation>
    </message>
    <message>
        <source>Signing in: %s</source>
        <translation>Anmeldung: %s</translation>
    </message>
    <message>
        <source>The POP3 server refused the access token. Open the options to sign in again?</source>
        <translation>Der POP3-Server hat das Zugriffstoken abgelehnt. Die Optionen öffnen, um sich erneut anzumelden?</translation>
    </message>
    <message>
        <source>… message continues on the server</source>
        <translation>… die Nachricht geht auf dem Server weiter</translation>
    </message>
    <message>
        <source>Attachment: %s</source>
        <translation>Anhang: %s</translation>
    </message>
    <message>
        <source>%s bytes</source>
        <translation>%s Bytes</translation>
    </message>
    <message>
        <source>(no name)</source>
        <translation>(ohne Namen)</translation>
    </message>
    <message>
        <source>Automatic Checking</source>
        <translation>Automatisch prüfen</translation>
    </message>
    <message>
        <source>A&amp;utomatic Checking</source>
        <translation>A&amp;utomatisch prüfen</translation>
    </message>
    <message>
        <source>Larkbell stays in the tray. Automatic checking is off, so mail is checked only when you choose Check Mail. Choose Exit in its menu to quit.</source>
        <translation>Larkbell bleibt im Infobereich. Das automatische Prüfen ist aus, E-Mail wird also nur geprüft, wenn Sie „E-Mail prüfen“ wählen. Wählen Sie dort „Beenden“ im Menü, um das Programm zu schließen.</translation>
    </message>
    <message>
        <source>Automatic checking is off: mail is checked only when you choose Check Mail.</source>
        <translation>Das automatische Prüfen ist aus: E-Mail wird nur geprüft, wenn Sie „E-Mail prüfen“ wählen.</translation>
    </message>
    <message>
        <source>If the server's certificate comes from an authority of its own, name that authority's certificate file in "CA File" on the "POP3 Server" page of the options.</source>
        <translation>Stammt das Zertifikat des Servers von einer eigenen Zertifizierungsstelle, geben Sie deren Zertifikatsdatei unter „CA-Datei“ auf der Seite „POP3-Server“ der Optionen an.</translation>
    </message>
    <message>
        <source>1 new message not seen yet</source>
        <translation>1 neue, noch nicht gesehene Nachricht</translation>
    </message>
    <message>
        <source>%d new messages not seen yet</source>
        <translation>%d neue, noch nicht gesehene Nachrichten</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or any later version (GPL-3.0-or-later).</source>
        <translation>Freie Software unter der GNU General Public License, Version 3 oder jeder späteren Version (GPL-3.0-or-later).</translation>
    </message>
    <message>
        <source>Built with %s.</source>
        <translation>Erstellt mit %s.</translation>
    </message>
    <message>
        <source>Mailbox %s, printed %s</source>
        <translation>Postfach %s, gedruckt %s</translation>
    </message>
    <message>
        <source>%d minutes</source>
        <translation>%d Minuten</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message>
        <source>%d seconds</source>
        <translation>%d Sekunden</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 Sekunde</translation>
    </message>
</context>
<context>
    <name>Terminal</name>
    <message>
        <source>Try `larkbell --help`.</source>
        <translation>Versuchen Sie `larkbell --help`.</translation>
    </message>
    <message>
        <source>this build has no window; use --check or --watch to check mail without one</source>
        <translation>diese Ausgabe hat kein Fenster; prüfen Sie E-Mails ohne Fenster mit --check oder --watch</translation>
    </message>
    <message>
        <source>the window program (%1) is not installed; use --check or --watch to check mail without a window</source>
        <translation>das Fensterprogramm (%1) ist nicht installiert; prüfen Sie E-Mails ohne Fenster mit --check oder --watch</translation>
    </message>
    <message>
        <source>cannot start %1: %2</source>
        <translation>%1 kann nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>--profile needs a whole number, not "%1"</source>
        <translation>--profile braucht eine ganze Zahl, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>--config takes get, set or list, not "%1"</source>
        <translation>--config nimmt get, set oder list, nicht „%1“</translation>
    </message>
    <message>
        <source>%1 needs a row number from 1 on, not "%2"</source>
        <translation>%1 braucht eine Zeilennummer ab 1, nicht „%2“</translation>
    </message>
    <message>
        <source>--json goes only with --check</source>
        <translation>--json gibt es nur mit --check</translation>
    </message>
    <message>
        <source>--new goes only with --check</source>
        <translation>--new gibt es nur mit --check</translation>
    </message>
    <message>
        <source>--yes goes only with --delete</source>
        <translation>--yes gibt es nur mit --delete</translation>
    </message>
    <message>
        <source>--source goes only with --view</source>
        <translation>--source gibt es nur mit --view</translation>
    </message>
    <message>
        <source>--verbose goes only with --check, --watch, --view or --delete</source>
        <translation>--verbose gibt es nur mit --check, --watch, --view oder --delete</translation>
    </message>
    <message>
        <source>%1 cannot be combined with another command</source>
        <translation>%1 lässt sich nicht mit einem anderen Befehl verbinden</translation>
    </message>
    <message>
        <source>%1 is missing an operand</source>
        <translation>bei %1 fehlt ein Operand</translation>
    </message>
    <message>
        <source>%1; nothing changed</source>
        <translation>%1; nichts wurde geändert</translation>
    </message>
    <message>
        <source>there is no setting "%1" in section "%2"; `larkbell --config list` shows them all</source>
        <translation>es gibt keine Einstellung „%1“ im Abschnitt „%2“; `larkbell --config list` zeigt alle</translation>
    </message>
    <message>
        <source>0 or 1</source>
        <translation>0 oder 1</translation>
    </message>
    <message>
        <source>a whole number</source>
        <translation>eine ganze Zahl</translation>
    </message>
    <message>
        <source>passwords are not taken from the command line, where other users of this machine can read them; use `larkbell --set-password`</source>
        <translation>Passwörter werden nicht von der Befehlszeile genommen, wo andere Benutzer dieses Rechners sie lesen können; verwenden Sie `larkbell --set-password`</translation>
    </message>
    <message>
        <source> for the POP3 password (the dial-up password is set in the options)</source>
        <translation> für das POP3-Passwort (das Einwahlpasswort wird in den Optionen gesetzt)</translation>
    </message>
    <message>
        <source>"%1" takes %2</source>
        <translation>„%1“ nimmt %2</translation>
    </message>
    <message>
        <source> from %1 to %2</source>
        <translation> von %1 bis %2</translation>
    </message>
    <message>
        <source> (0 none, 1 STLS, 2 TLS) or one of the words none, starttls, stls, tls</source>
        <translation> (0 keine, 1 STLS, 2 TLS) oder eines der Wörter none, starttls, stls, tls</translation>
    </message>
    <message>
        <source>, not "%1"</source>
        <translation>, nicht „%1“</translation>
    </message>
    <message>
        <source>"%1" takes %2, not "%3"</source>
        <translation>„%1“ nimmt %2, nicht „%3“</translation>
    </message>
    <message>
        <source>"%1" takes UTF-8 text; the value given is not valid UTF-8 (is the terminal's character set UTF-8?)</source>
        <translation>„%1“ nimmt UTF-8-Text; der angegebene Wert ist kein gültiges UTF-8 (ist der Zeichensatz des Terminals UTF-8?)</translation>
    </message>
    <message>
        <source>"%1" cannot hold a line break (CR or LF) or a NUL character; nothing changed</source>
        <translation>„%1“ darf keinen Zeilenumbruch (CR oder LF) und kein NUL-Zeichen enthalten; nichts wurde geändert</translation>
    </message>
    <message>
        <source>"Save Password" is off in this profile, so a password would not be kept; turn it on first: larkbell --config set POP "Save Password" 1</source>
        <translation>„Save Password“ ist in diesem Profil aus, ein Passwort würde also nicht aufbewahrt; schalten Sie es zuerst ein: larkbell --config set POP "Save Password" 1</translation>
    </message>
    <message>
        <source>POP3 password for %1: </source>
        <translation>POP3-Passwort für %1: </translation>
    </message>
    <message>
        <source>no password was given; nothing changed</source>
        <translation>es wurde kein Passwort angegeben; nichts wurde geändert</translation>
    </message>
    <message>
        <source>a password cannot hold a carriage return or a NUL character; nothing changed</source>
        <translation>ein Passwort darf keinen Wagenrücklauf und kein NUL-Zeichen enthalten; nichts wurde geändert</translation>
    </message>
    <message>
        <source>The POP3 password is now empty.</source>
        <translation>Das POP3-Passwort ist jetzt leer.</translation>
    </message>
    <message>
        <source>The POP3 password is stored.</source>
        <translation>Das POP3-Passwort ist gespeichert.</translation>
    </message>
    <message>
        <source>no "%1" is set in profile %2; set it with: %3</source>
        <translation>in Profil %2 ist kein „%1“ eingestellt; stellen Sie es ein mit: %3</translation>
    </message>
    <message>
        <source>; if the server's certificate comes from an authority of its own, name that authority's certificate file: larkbell --config set POP "CA File" FILE</source>
        <translation>; stammt das Zertifikat des Servers von einer eigenen Zertifizierungsstelle, nennen Sie deren Zertifikatsdatei: larkbell --config set POP "CA File" DATEI</translation>
    </message>
    <message>
        <source>Listing messages: %1 of %2</source>
        <translation>Nachrichten werden aufgelistet: %1 von %2</translation>
    </message>
    <message>
        <source>there is no message %1; the mailbox holds %2</source>
        <translation>es gibt keine Nachricht %1; das Postfach enthält %2</translation>
    </message>
    <message>
        <source>message %1 cannot be selected now</source>
        <translation>Nachricht %1 kann jetzt nicht ausgewählt werden</translation>
    </message>
    <message>
        <source>standard output cannot be written: %1</source>
        <translation>die Standardausgabe kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>set [POP] "Server Name" and "User Name" before signing in</source>
        <translation>setzen Sie [POP] "Server Name" und "User Name", bevor Sie sich anmelden</translation>
    </message>
    <message>
        <source>signing in in your browser; if no browser opens, go to:</source>
        <translation>Anmeldung im Browser; öffnet sich kein Browser, gehen Sie zu:</translation>
    </message>
    <message>
        <source>not signed in: %1</source>
        <translation>nicht angemeldet: %1</translation>
    </message>
    <message>
        <source>signed in, but the sign-in cannot be kept: %1</source>
        <translation>angemeldet, aber die Anmeldung kann nicht aufbewahrt werden: %1</translation>
    </message>
    <message>
        <source>signed in as %1</source>
        <translation>angemeldet als %1</translation>
    </message>
</context>
</TS>