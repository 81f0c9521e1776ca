<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ" sourcelanguage="en">
<context>
    <name>CIniFile</name>
    <message>
        <source>Parse Error at line %1, column %2:
%3</source>
        <translation>Chyba při čtení na řádku %1, ve sloupci %2:
%3</translation>
    </message>
    <message>
        <source>This is not a Tallowmere preferences file.</source>
        <translation>Toto není soubor předvoleb programu Tallowmere.</translation>
    </message>
</context>
<context>
    <name>CJob</name>
    <message>
        <source>Mirror</source>
        <translation>Zrcadlo</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Čištění</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Přesun</translation>
    </message>
</context>
<context>
    <name>CLogFile</name>
    <message>
        <source>Time stamp : %1_%2_%3 %4h %5mn %6s %7ms</source>
        <translation>Časová značka : %1_%2_%3 %4h %5min %6s %7ms</translation>
    </message>
</context>
<context>
    <name>CParameterXML</name>
    <message>
        <source>Parse Error at line %1, column %2:
%3</source>
        <translation>Chyba při čtení na řádku %1, ve sloupci %2:
%3</translation>
    </message>
    <message>
        <source>This is not a Tallowmere project file.</source>
        <translation>Toto není soubor projektu programu Tallowmere.</translation>
    </message>
</context>
<context>
    <name>CProcess</name>
    <message>
        <source>Begin of Job #%1</source>
        <translation>Začátek úlohy č. %1</translation>
    </message>
    <message>
        <source>WhatDir : </source>
        <translation>Adresář Co : </translation>
    </message>
    <message>
        <source>WhereDir : </source>
        <translation>Adresář Kam : </translation>
    </message>
    <message>
        <source>Backup type : </source>
        <translation>Typ zálohy : </translation>
    </message>
    <message>
        <source>As the Y/N checkbox of the job was not checked, nothing have been done for this job.</source>
        <translation>Protože pole A/N úlohy nebylo zaškrtnuto, pro tuto úlohu nebylo nic provedeno.</translation>
    </message>
    <message>
        <source>End of Job #%1</source>
        <translation>Konec úlohy č. %1</translation>
    </message>
    <message>
        <source>As the Y/N checkbox of the job was partially checked, this is a test of backup. Nothing have been done for this job, only the following log.</source>
        <translation>Protože pole A/N úlohy bylo zaškrtnuto jen částečně, jde o zkoušku zálohy. Pro tuto úlohu nebylo nic provedeno, vznikl jen následující protokol.</translation>
    </message>
    <message>
        <source>Processing Job #%1</source>
        <translation>Zpracování úlohy č. %1</translation>
    </message>
    <message>
        <source>Error : job not completed, the job was canceled by the user.</source>
        <translation>Chyba : úloha nebyla dokončena, uživatel ji zrušil.</translation>
    </message>
    <message>
        <source>End of Backup project</source>
        <translation>Konec zálohovacího projektu</translation>
    </message>
    <message>
        <source>Error : Tallowmere project not totally completed, the backup was canceled by the user.</source>
        <translation>Chyba : projekt Tallowmere nebyl zcela dokončen, uživatel zálohu zrušil.</translation>
    </message>
    <message>
        <source>Error : the backup could not start.</source>
        <translation>Chyba : zálohování se nepodařilo spustit.</translation>
    </message>
    <message>
        <source>Error : the job failed and was not completed : </source>
        <translation>Chyba : úloha selhala a nebyla dokončena : </translation>
    </message>
</context>
<context>
    <name>CUtil</name>
    <message>
        <source>Copying : </source>
        <translation>Kopírování : </translation>
    </message>
    <message>
        <source>Error while copying : </source>
        <translation>Chyba při kopírování : </translation>
    </message>
    <message>
        <source>Creating : </source>
        <translation>Vytváření : </translation>
    </message>
    <message>
        <source>Error while creating : </source>
        <translation>Chyba při vytváření : </translation>
    </message>
    <message>
        <source>Deleting : </source>
        <translation>Mazání : </translation>
    </message>
    <message>
        <source>Error while deleting : </source>
        <translation>Chyba při mazání : </translation>
    </message>
    <message>
        <source>Fixing permissions : </source>
        <translation>Oprava oprávnění : </translation>
    </message>
    <message>
        <source>Error while fixing permissions : </source>
        <translation>Chyba při opravě oprávnění : </translation>
    </message>
    <message>
        <source>deleting</source>
        <translation>mazání</translation>
    </message>
    <message>
        <source>Due to the previous error, the following file has not been deleted : </source>
        <translation>Kvůli předchozí chybě nebyl následující soubor smazán : </translation>
    </message>
    <message>
        <source>Archiving : </source>
        <translation>Archivace : </translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Zrcadlo</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Čištění</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Přesun</translation>
    </message>
    <message>
        <source>Error : the &quot;What&quot; directory has been unmounted during the process of this job.</source>
        <translation>Chyba : adresář &quot;Co&quot; byl během zpracování této úlohy odpojen.</translation>
    </message>
    <message>
        <source>Error : the &quot;Where&quot;directory has been unmounted during the process of this job.</source>
        <translation>Chyba : adresář &quot;Kam&quot; byl během zpracování této úlohy odpojen.</translation>
    </message>
    <message>
        <source>Error : the &quot;What&quot; and &quot;Where&quot; directories overlap, nothing has been done for this job.</source>
        <translation>Chyba : adresáře &quot;Co&quot; a &quot;Kam&quot; se překrývají, pro tuto úlohu nebylo nic provedeno.</translation>
    </message>
    <message>
        <source>Exploring where Dir</source>
        <translation>Procházení adresáře Kam</translation>
    </message>
    <message>
        <source>exploring what Dir</source>
        <translation>procházení adresáře Co</translation>
    </message>
    <message>
        <source>Comparing Dirs</source>
        <translation>Porovnávání adresářů</translation>
    </message>
    <message>
        <source>Deleting</source>
        <translation>Mazání</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Kopírování</translation>
    </message>
    <message>
        <source>Fixing</source>
        <translation>Oprava</translation>
    </message>
    <message>
        <source>Error while exploring : </source>
        <translation>Chyba při procházení : </translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DialogAbout</name>
    <message>
        <source>About Tallowmere ...</source>
        <translation>O programu Tallowmere ...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source> for Window (and source code ready to compile)</source>
        <translation> pro Window (a zdrojový kód připravený ke kompilaci)</translation>
    </message>
    <message>
        <source>Copyright &amp;copy; 2026 </source>
        <translation>Copyright &amp;copy; 2026 </translation>
    </message>
    <message>
        <source>tallowmere.example.org</source>
        <translation>tallowmere.example.org</translation>
    </message>
    <message>
        <source> All rights reserved.</source>
        <translation> Všechna práva vyhrazena.</translation>
    </message>
    <message>
        <source> is a backup utility for Window compiled with the help of Qt libraries. </source>
        <translation> je zálohovací nástroj pro Window sestavený pomocí knihoven Qt. </translation>
    </message>
    <message>
        <source> is a freeware. It is free, freely usable and you can distribute as many times as you like and use it as long as you want. You can find the latest version on the website: </source>
        <translation> je freeware. Je zdarma a volně použitelný, můžete jej šířit, kolikrát chcete, a používat, jak dlouho chcete. Nejnovější verzi najdete na webu: </translation>
    </message>
    <message>
        <source>https://tallowmere.example.org/</source>
        <translation>https://tallowmere.example.org/</translation>
    </message>
    <message>
        <source>If you find a bug, an anomaly, an error or you wish to make suggestions to improve </source>
        <translation>Pokud najdete chybu, anomálii či nepřesnost nebo chcete navrhnout vylepšení programu </translation>
    </message>
    <message>
        <source>, send an email to: </source>
        <translation>, pošlete e-mail na adresu: </translation>
    </message>
    <message>
        <source>mailto:backup-desk@example.org</source>
        <translation>mailto:backup-desk@example.org</translation>
    </message>
    <message>
        <source>backup&amp;#x2011;desk@example.org</source>
        <translation>backup&amp;#x2011;desk@example.org</translation>
    </message>
    <message>
        <source>The backup utility is provided &amp;laquo; AS IS &amp;raquo; with no warranty of any kind, including the warranty of design, merchantability and fitness for a particular purpose. </source>
        <translation>Zálohovací nástroj je poskytován &amp;laquo; TAK, JAK JE &amp;raquo; bez jakékoli záruky, včetně záruky návrhu, prodejnosti a vhodnosti pro určitý účel. </translation>
    </message>
    <message>
        <source>Many thanks to Radomila Kvapilová for the Czech translation.</source>
        <translation>Děkujeme Radomile Kvapilové za překlad do češtiny.</translation>
    </message>
</context>
<context>
    <name>DialogLog</name>
    <message>
        <source>Log file</source>
        <translation>Soubor protokolu</translation>
    </message>
    <message>
        <source>When checked, only errors are shown.</source>
        <translation>Je-li zaškrtnuto, zobrazí se pouze chyby.</translation>
    </message>
    <message>
        <source>Only errors</source>
        <translation>Pouze chyby</translation>
    </message>
    <message>
        <source>Console.app</source>
        <translation>Console.app</translation>
    </message>
    <message>
        <source>Close the log window.</source>
        <translation>Zavřít okno protokolu.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Begin of</source>
        <translation>Začátek</translation>
    </message>
    <message>
        <source>Time stamp</source>
        <translation>Časová značka</translation>
    </message>
    <message>
        <source>WhatDir</source>
        <translation>Adresář Co</translation>
    </message>
    <message>
        <source>Backup type</source>
        <translation>Typ zálohy</translation>
    </message>
    <message>
        <source>WhereDir</source>
        <translation>Adresář Kam</translation>
    </message>
    <message>
        <source>End of</source>
        <translation>Konec</translation>
    </message>
    <message>
        <source>As the Y/N checkbox</source>
        <translation>Protože pole A/N</translation>
    </message>
    <message>
        <source>Error :</source>
        <translation>Chyba :</translation>
    </message>
    <message>
        <source>Error while </source>
        <translation>Chyba při </translation>
    </message>
    <message>
        <source>Due to the previous error, the following file has not been deleted : </source>
        <translation>Kvůli předchozí chybě nebyl následující soubor smazán : </translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Ctrl+,</source>
        <translation>Ctrl+,</translation>
    </message>
    <message>
        <source>Ctrl+N</source>
        <translation>Ctrl+N</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Ctrl+alt+S</source>
        <translation>Ctrl+alt+S</translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation>Ctrl+E</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>alt+J</source>
        <translation>alt+J</translation>
    </message>
    <message>
        <source>alt+D</source>
        <translation>alt+D</translation>
    </message>
    <message>
        <source>Ctrl+alt+D</source>
        <translation>Ctrl+alt+D</translation>
    </message>
    <message>
        <source>Shift+Home</source>
        <translation>Shift+Home</translation>
    </message>
    <message>
        <source>Shift+End</source>
        <translation>Shift+End</translation>
    </message>
    <message>
        <source>Shift+Up</source>
        <translation>Shift+Up</translation>
    </message>
    <message>
        <source>Shift+Down</source>
        <translation>Shift+Down</translation>
    </message>
    <message>
        <source>Ctrl+alt+M</source>
        <translation>Ctrl+alt+M</translation>
    </message>
    <message>
        <source>Ctrl+alt+O</source>
        <translation>Ctrl+alt+O</translation>
    </message>
    <message>
        <source>Ctrl+alt+F</source>
        <translation>Ctrl+alt+F</translation>
    </message>
    <message>
        <source>No job in the current project. Please, add a job.</source>
        <translation>V aktuálním projektu není žádná úloha. Přidejte prosím úlohu.</translation>
    </message>
    <message>
        <source>Please, select a job before to navigate in tabs.</source>
        <translation>Před přechodem mezi kartami prosím vyberte úlohu.</translation>
    </message>
    <message>
        <source>Unchecked : Job will not be performed.
Partially checked : Log only for job testing.
Checked : Job will be performed.</source>
        <translation>Nezaškrtnuto&#xa0;: úloha nebude provedena.
Částečně zaškrtnuto&#xa0;: pouze protokol, pro vyzkoušení úlohy.
Zaškrtnuto&#xa0;: úloha bude provedena.</translation>
    </message>
    <message>
        <source>Choose the backup type by the mean of the combobox.
Mirror : from What dir to Where dir.
Synchro : most recent between What and Where dirs.
Clean : cleaning of Where dir following filters.
Move : move files from What dir to Where dir.</source>
        <translation>Typ zálohy vyberte v rozbalovacím seznamu.
Zrcadlo&#xa0;: z adresáře Co do adresáře Kam.
Synchro&#xa0;: novější z adresářů Co a Kam.
Čištění&#xa0;: vyčištění adresáře Kam podle filtrů.
Přesun&#xa0;: přesun souborů z adresáře Co do adresáře Kam.</translation>
    </message>
    <message>
        <source>Source directory in case of Mirror, Synchro or Move job.</source>
        <translation>Zdrojový adresář u úlohy typu Zrcadlo, Synchro nebo Přesun.</translation>
    </message>
    <message>
        <source>Destination directory in case of Mirror, Synchro, Clean or Move job.</source>
        <translation>Cílový adresář u úlohy typu Zrcadlo, Synchro, Čištění nebo Přesun.</translation>
    </message>
    <message>
        <source>Ready : Directories are mounted.
Not ready : at least one directory is not mounted.</source>
        <translation>Připraveno&#xa0;: adresáře jsou připojeny.
Nepřipraveno&#xa0;: alespoň jeden adresář není připojen.</translation>
    </message>
    <message>
        <source>Y/N</source>
        <translation>A/N</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>What</source>
        <translation>Co</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Kam</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Stav</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Zrcadlo</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Čištění</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Přesun</translation>
    </message>
    <message>
        <source>Unable to open log file:
%1</source>
        <translation>Soubor protokolu nelze otevřít:
%1</translation>
    </message>
    <message>
        <source>Open a log file</source>
        <translation>Otevřít soubor protokolu</translation>
    </message>
    <message>
        <source>Tallowmere file log (*.log)</source>
        <translation>Soubor protokolu Tallowmere (*.log)</translation>
    </message>
    <message>
        <source>Select one or more log files to delete.</source>
        <translation>Vyberte jeden nebo více souborů protokolu ke smazání.</translation>
    </message>
    <message>
        <source>Unable to delete the current log file :
%1
as a job is currently processing.</source>
        <translation>Aktuální soubor protokolu nelze smazat&#xa0;:
%1
protože právě probíhá zpracování úlohy.</translation>
    </message>
    <message>
        <source>Unable to delete one or more log files.</source>
        <translation>Jeden nebo více souborů protokolu nelze smazat.</translation>
    </message>
    <message>
        <source>
Help for file filters of Tallowmere.

</source>
        <translation>
Nápověda k souborovým filtrům programu Tallowmere.

</translation>
    </message>
    <message>
        <source>c	Any character represents itself apart from those mentioned below.
	Thus c matches the character c.
</source>
        <translation>c	Každý znak představuje sám sebe, kromě znaků uvedených níže.
	Takže c odpovídá znaku c.
</translation>
    </message>
    <message>
        <source>?	Matches any single character. It is the same as &quot;.&quot; in full regexps.
</source>
        <translation>?	Odpovídá libovolnému jednomu znaku. Totéž co &quot;.&quot; v úplných
	regulárních výrazech.
</translation>
    </message>
    <message>
        <source>*	Matches zero or more of any characters. It is the same as .* in full
</source>
        <translation>*	Odpovídá žádnému, jednomu či více libovolným znakům. Totéž co .*
</translation>
    </message>
    <message>
        <source>	regexps.
</source>
        <translation>	v úplných regulárních výrazech.
</translation>
    </message>
    <message>
        <source>[...]	Sets of characters can be represented in square brackets, similar
</source>
        <translation>[...]	Množiny znaků lze zapsat do hranatých závorek, podobně jako
</translation>
    </message>
    <message>
        <source>	to full regexps. Within the character class, like outside, backslash
</source>
        <translation>	v úplných regulárních výrazech. Uvnitř třídy znaků, stejně jako
</translation>
    </message>
    <message>
        <source>	has no special meaning.

</source>
        <translation>	mimo ni, nemá zpětné lomítko žádný zvláštní význam.

</translation>
    </message>
    <message>
        <source>1) Characters \ / : * ? &lt; &gt; and | are forbidden in file name.
</source>
        <translation>1) Znaky \ / : * ? &lt; &gt; a | jsou v názvu souboru zakázány.
</translation>
    </message>
    <message>
        <source>2) Filters like *? or ?* or ??* or ** are equivalent to * and are replaced by *
</source>
        <translation>2) Filtry jako *? nebo ?* nebo ??* nebo ** jsou totéž co * a nahrazují se znakem *
</translation>
    </message>
    <message>
        <source>3) Filters are case insensitive.
</source>
        <translation>3) Filtry nerozlišují velká a malá písmena.
</translation>
    </message>
    <message>
        <source>4) Examples of filters : *.pdf, 4DFV????.jpg, *.???, ._*.*, etc.


</source>
        <translation>4) Příklady filtrů&#xa0;: *.pdf, 4DFV????.jpg, *.???, ._*.*, atd.


</translation>
    </message>
    <message>
        <source>No filter in the user filter list.</source>
        <translation>V uživatelském seznamu filtrů není žádný filtr.</translation>
    </message>
    <message>
        <source>Please, select items in the user filter list.</source>
        <translation>Vyberte prosím položky v uživatelském seznamu filtrů.</translation>
    </message>
    <message>
        <source>Filter is not canonical. Please, consult the filter help.</source>
        <translation>Filtr není platný. Podívejte se prosím do nápovědy k filtrům.</translation>
    </message>
    <message>
        <source>No filter in the line edit.</source>
        <translation>V poli pro úpravu není žádný filtr.</translation>
    </message>
    <message>
        <source>This filter is allready in the user list.</source>
        <translation>Tento filtr už v uživatelském seznamu je.</translation>
    </message>
    <message>
        <source>Please, select an item of the user filter list.</source>
        <translation>Vyberte prosím položku uživatelského seznamu filtrů.</translation>
    </message>
    <message>
        <source>Choose a file name as a filter</source>
        <translation>Vyberte název souboru jako filtr</translation>
    </message>
    <message>
        <source>Please, select items to delete in the user filter list.</source>
        <translation>Vyberte prosím položky k odstranění v uživatelském seznamu filtrů.</translation>
    </message>
    <message>
        <source>No filter in the exclude directory list.</source>
        <translation>V seznamu vyloučených adresářů není žádný filtr.</translation>
    </message>
    <message>
        <source>Please, select items to delete in the exclude directory list.</source>
        <translation>Vyberte prosím položky k odstranění v seznamu vyloučených adresářů.</translation>
    </message>
    <message>
        <source>No filter in the exclude file list.</source>
        <translation>V seznamu vyloučených souborů není žádný filtr.</translation>
    </message>
    <message>
        <source>Please select items to delete in the exclude file list.</source>
        <translation>Vyberte prosím položky k odstranění v seznamu vyloučených souborů.</translation>
    </message>
    <message>
        <source>Choose a directory name as a filter for exclude list.</source>
        <translation>Vyberte název adresáře jako filtr pro seznam vyloučených.</translation>
    </message>
    <message>
        <source>Choose a file name as a filter for exclude list.</source>
        <translation>Vyberte název souboru jako filtr pro seznam vyloučených.</translation>
    </message>
    <message>
        <source>Sorry, only one job in the current project.</source>
        <translation>Bohužel, aktuální projekt má jen jednu úlohu.</translation>
    </message>
    <message>
        <source>Please, select another job than the current one.</source>
        <translation>Vyberte prosím jinou úlohu než aktuální.</translation>
    </message>
    <message>
        <source>Do you want to copy filters of job #%1 to the current job ?</source>
        <translation>Chcete zkopírovat filtry úlohy č. %1 do aktuální úlohy&#xa0;?</translation>
    </message>
    <message>
        <source>Unchecked : Job will be not performed.
Partially checked : Log only for job testing.
Checked : Job will be performed.</source>
        <translation>Nezaškrtnuto&#xa0;: úloha se neprovede.
Částečně zaškrtnuto&#xa0;: jen protokol, pro vyzkoušení úlohy.
Zaškrtnuto&#xa0;: úloha se provede.</translation>
    </message>
    <message>
        <source>Ready : Directories are mounted.
Not ready : at least one directory not mounted.</source>
        <translation>Připraveno&#xa0;: adresáře jsou připojeny.
Nepřipraveno&#xa0;: alespoň jeden adresář nepřipojen.</translation>
    </message>
    <message>
        <source>Source directory in case of mirror.</source>
        <translation>Zdrojový adresář v případě zrcadlení.</translation>
    </message>
    <message>
        <source>Destination directory in case of mirror.</source>
        <translation>Cílový adresář v případě zrcadlení.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Připraveno</translation>
    </message>
    <message>
        <source>Not ready !</source>
        <translation>Nepřipraveno&#xa0;!</translation>
    </message>
    <message>
        <source>No job to delete.</source>
        <translation>Žádná úloha ke smazání.</translation>
    </message>
    <message>
        <source>Please, select a job to delete.</source>
        <translation>Vyberte prosím úlohu ke smazání.</translation>
    </message>
    <message>
        <source>Do you want to delete job number %1, else select another row job.</source>
        <translation>Chcete smazat úlohu číslo %1&#xa0;? Jinak vyberte jiný řádek.</translation>
    </message>
    <message>
        <source>Please, select a job to set up type of backup.</source>
        <translation>Vyberte prosím úlohu, které chcete nastavit typ zálohy.</translation>
    </message>
    <message>
        <source>Please, select a job to set up What to backup.</source>
        <translation>Vyberte prosím úlohu, které chcete nastavit, Co zálohovat.</translation>
    </message>
    <message>
        <source>Please, select a job to set up Where to backup.</source>
        <translation>Vyberte prosím úlohu, které chcete nastavit, Kam zálohovat.</translation>
    </message>
    <message>
        <source>No &quot;What&quot; source with the Clean option.
The &quot;Where&quot; destination will be cleaned.</source>
        <translation>U volby Čištění není zdroj &quot;Co&quot;.
Cíl &quot;Kam&quot; bude vyčištěn.</translation>
    </message>
    <message>
        <source>Open What Directory</source>
        <translation>Otevřít adresář Co</translation>
    </message>
    <message>
        <source>Open Where Directory</source>
        <translation>Otevřít adresář Kam</translation>
    </message>
    <message>
        <source>Swap is not available for jobs with &quot;clean&quot; option.</source>
        <translation>Prohození není k dispozici u úloh s volbou &quot;Čištění&quot;.</translation>
    </message>
    <message>
        <source>Do you want to swap &quot;What&quot; source and &quot;Where&quot; destination for all jobs, except the ones with the &quot;clean&quot; option ?</source>
        <translation>Chcete prohodit zdroj &quot;Co&quot; a cíl &quot;Kam&quot; u všech úloh kromě úloh s volbou &quot;Čištění&quot;&#xa0;?</translation>
    </message>
    <message>
        <source>Do you want to delete all jobs ?</source>
        <translation>Chcete smazat všechny úlohy&#xa0;?</translation>
    </message>
    <message>
        <source>Unable to save the initialisation file.</source>
        <translation>Soubor předvoleb nelze uložit.</translation>
    </message>
    <message>
        <source>Unable to save the current project.</source>
        <translation>Aktuální projekt nelze uložit.</translation>
    </message>
    <message>
        <source>Unable to open the project file :
</source>
        <translation>Soubor projektu nelze otevřít&#xa0;:
</translation>
    </message>
    <message>
        <source>Unable to save an empty project.</source>
        <translation>Prázdný projekt nelze uložit.</translation>
    </message>
    <message>
        <source>Current project : </source>
        <translation>Aktuální projekt&#xa0;: </translation>
    </message>
    <message>
        <source>Do you want to save the current project ?</source>
        <translation>Chcete uložit aktuální projekt&#xa0;?</translation>
    </message>
    <message>
        <source>Unable to open file:
%1</source>
        <translation>Soubor nelze otevřít:
%1</translation>
    </message>
    <message>
        <source>Do you want to stop the backup of current project ?</source>
        <translation>Chcete zastavit zálohování aktuálního projektu&#xa0;?</translation>
    </message>
    <message>
        <source>Do you want to save the current project before to close Tallowmere ?</source>
        <translation>Chcete před zavřením programu Tallowmere uložit aktuální projekt&#xa0;?</translation>
    </message>
    <message>
        <source>Do you want to close Tallowmere ?</source>
        <translation>Chcete zavřít Tallowmere&#xa0;?</translation>
    </message>
    <message>
        <source>Open a project</source>
        <translation>Otevřít projekt</translation>
    </message>
    <message>
        <source>Tallowmere file project Files (*.xml)</source>
        <translation>Soubory projektů Tallowmere (*.xml)</translation>
    </message>
    <message>
        <source>Save a project</source>
        <translation>Uložit projekt</translation>
    </message>
    <message>
        <source>No checked job in the Y/N column.
Please, check at least one job.</source>
        <translation>Ve sloupci A/N není zaškrtnuta žádná úloha.
Zaškrtněte prosím alespoň jednu úlohu.</translation>
    </message>
    <message>
        <source>Jobs with unavailable directories
Please, check paths of What and Where directories,
or uncheck the Y/N checkbox of the not ready jobs.</source>
        <translation>Úlohy s nedostupnými adresáři
Zkontrolujte prosím cesty adresářů Co a Kam,
nebo zrušte zaškrtnutí pole A/N u nepřipravených úloh.</translation>
    </message>
    <message>
        <source>This is a file log of Tallowmere backup</source>
        <translation>Toto je soubor protokolu zálohy Tallowmere</translation>
    </message>
    <message>
        <source>Name of this file log : </source>
        <translation>Název tohoto souboru protokolu : </translation>
    </message>
    <message>
        <source>Tallowmere project : 
</source>
        <translation>Projekt Tallowmere : 
</translation>
    </message>
    <message>
        <source>The backup has been stopped unfinished.</source>
        <translation>Zálohování bylo zastaveno nedokončené.</translation>
    </message>
    <message>
        <source>End of backup.</source>
        <translation>Konec zálohování.</translation>
    </message>
    <message>
        <source>The file %1 already exists.
Do you want to replace it ?</source>
        <translation>Soubor %1 již existuje.
Chcete jej nahradit&#xa0;?</translation>
    </message>
    <message>
        <source>The backup is stopping...</source>
        <translation>Zálohování se zastavuje...</translation>
    </message>
    <message>
        <source>The log file could not be written:
%1
The backup has been stopped unfinished.</source>
        <translation>Soubor protokolu nebylo možné zapsat:
%1
Zálohování bylo zastaveno nedokončené.</translation>
    </message>
    <message>
        <source>Job #%1 : %2</source>
        <translation>Úloha č. %1 : %2</translation>
    </message>
    <message>
        <source>Log files (*.log)</source>
        <translation>Soubory protokolu (*.log)</translation>
    </message>
    <message>
        <source>This name holds a control character, which Tallowmere cannot store:
%1
Please, rename it or choose another one.</source>
        <translation>Tento název obsahuje řídicí znak, který Tallowmere nedokáže uložit:
%1
Přejmenujte jej, nebo zvolte jiný.</translation>
    </message>
    <message>
        <source>Unable to read the preferences file :
%1
%2
The default preferences are used. The file will be replaced with the preferences shown when Tallowmere is closed.</source>
        <translation>Soubor předvoleb nelze přečíst&#xa0;:
%1
%2
Použijí se výchozí předvolby. Soubor bude při zavření programu Tallowmere nahrazen zobrazenými předvolbami.</translation>
    </message>
    <message>
        <source>Do you want to replace the user filter list with the default list ?</source>
        <translation>Chcete nahradit uživatelský seznam filtrů výchozím seznamem&#xa0;?</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Smazat</translation>
    </message>
    <message>
        <source>Do you want to delete the log file %1 ?</source>
        <translation>Chcete smazat soubor protokolu %1&#xa0;?</translation>
    </message>
    <message numerus="yes">
        <source>Do you want to delete these %n log files ?</source>
        <translation>
            <numerusform>Chcete smazat tento %n soubor protokolu&#xa0;?</numerusform>
            <numerusform>Chcete smazat tyto %n soubory protokolu&#xa0;?</numerusform>
            <numerusform>Chcete smazat těchto %n souborů protokolu&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>The backup has ended. Its message will be shown when the open window is closed.</source>
        <translation>Záloha skončila. Její zpráva se zobrazí po zavření otevřeného okna.</translation>
    </message>
    <message>
        <source>job #%1</source>
        <translation>úloha č. %1</translation>
    </message>
    <message>
        <source>The backup could not start: the system could not make a thread for it.</source>
        <translation>Zálohování se nepodařilo spustit: systém pro něj nedokázal vytvořit vlákno.</translation>
    </message>
    <message>
        <source>The file %1 has been changed since it was opened.
Do you want to replace it ?</source>
        <translation>Soubor %1 byl od otevření změněn.
Chcete jej nahradit&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Uložit</translation>
    </message>
</context>
<context>
    <name>MainWindowClass</name>
    <message>
        <source>Tallowmere</source>
        <translation>Tallowmere</translation>
    </message>
    <message>
        <source>Tallowmere backup utility.</source>
        <translation>Zálohovací nástroj Tallowmere.</translation>
    </message>
    <message>
        <source>Main tab of Tallowmere backup utility.</source>
        <translation>Hlavní karta zálohovacího nástroje Tallowmere.</translation>
    </message>
    <message>
        <source> Main</source>
        <translation> Hlavní</translation>
    </message>
    <message>
        <source>Stop or close the Tallowmere application.</source>
        <translation>Zastavit nebo zavřít aplikaci Tallowmere.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zavřít</translation>
    </message>
    <message>
        <source>To launch the backup process following the current project,
project is done job by job.</source>
        <translation>Spustí zálohování podle aktuálního projektu,
projekt se provádí úlohu po úloze.</translation>
    </message>
    <message>
        <source>Project Exec</source>
        <translation>Spustit projekt</translation>
    </message>
    <message>
        <source>To open and load a Tallowmere project.</source>
        <translation>Otevře a načte projekt Tallowmere.</translation>
    </message>
    <message>
        <source>Project Open</source>
        <translation>Otevřít projekt</translation>
    </message>
    <message>
        <source>To save the current Tallowmere backup project.</source>
        <translation>Uloží aktuální zálohovací projekt Tallowmere.</translation>
    </message>
    <message>
        <source>Project Save</source>
        <translation>Uložit projekt</translation>
    </message>
    <message>
        <source>Change the position of a job in the job list of the current backup project.</source>
        <translation>Změní pořadí úlohy v seznamu úloh aktuálního zálohovacího projektu.</translation>
    </message>
    <message>
        <source>Job Up</source>
        <translation>Úlohu nahoru</translation>
    </message>
    <message>
        <source>To create a new job in the current backup project.</source>
        <translation>Vytvoří novou úlohu v aktuálním zálohovacím projektu.</translation>
    </message>
    <message>
        <source>New Job</source>
        <translation>Nová úloha</translation>
    </message>
    <message>
        <source>Delete a job from the project list.</source>
        <translation>Smaže úlohu ze seznamu projektu.</translation>
    </message>
    <message>
        <source>Delete Job</source>
        <translation>Smazat úlohu</translation>
    </message>
    <message>
        <source>Job Down</source>
        <translation>Úlohu dolů</translation>
    </message>
    <message>
        <source>Progress of current backup project. </source>
        <translation>Průběh aktuálního zálohovacího projektu. </translation>
    </message>
    <message>
        <source>To choose the source, &quot;what&quot;, to save. Must be a directory or a volume.</source>
        <translation>Výběr zdroje, &quot;co&quot;, který se má zálohovat. Musí to být adresář nebo svazek.</translation>
    </message>
    <message>
        <source>What</source>
        <translation>Co</translation>
    </message>
    <message>
        <source>To choose the destination, &quot;where&quot;. Must be a directory or a volume.</source>
        <translation>Výběr cíle, &quot;kam&quot;. Musí to být adresář nebo svazek.</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Kam</translation>
    </message>
    <message>
        <source>Name of the current project of backup.</source>
        <translation>Název aktuálního zálohovacího projektu.</translation>
    </message>
    <message>
        <source>Jobs table of the current project.</source>
        <translation>Tabulka úloh aktuálního projektu.</translation>
    </message>
    <message>
        <source>State of the current running backup.</source>
        <translation>Stav právě probíhající zálohy.</translation>
    </message>
    <message>
        <source>To swap the source &quot;what&quot; and the destination &quot;Where&quot;.</source>
        <translation>Prohodí zdroj &quot;co&quot; a cíl &quot;Kam&quot;.</translation>
    </message>
    <message>
        <source>Swap</source>
        <translation>Prohodit</translation>
    </message>
    <message>
        <source>Backup options of current Tallowmere project.</source>
        <translation>Volby zálohování aktuálního projektu Tallowmere.</translation>
    </message>
    <message>
        <source>Job Options</source>
        <translation>Volby úlohy</translation>
    </message>
    <message>
        <source>To choose criterias to update the destination &quot;Where&quot;.</source>
        <translation>Výběr kritérií pro aktualizaci cíle &quot;Kam&quot;.</translation>
    </message>
    <message>
        <source>Update on</source>
        <translation>Aktualizovat podle</translation>
    </message>
    <message>
        <source>Update the &quot;Where&quot; destination if What and Where file sizes are different.
Only available in case of mirror backup.</source>
        <translation>Aktualizuje cíl &quot;Kam&quot;, pokud se velikosti souborů Co a Kam liší.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Velikost souboru</translation>
    </message>
    <message>
        <source>Update the &quot;Where&quot; directory if &quot;What&quot; source is more recent.
In Synchro, most recent file will be used to update its symetric.</source>
        <translation>Aktualizuje adresář &quot;Kam&quot;, je-li zdroj &quot;Co&quot; novější.
U typu Synchro se novějším souborem aktualizuje jeho protějšek.</translation>
    </message>
    <message>
        <source>Modified date</source>
        <translation>Datum změny</translation>
    </message>
    <message>
        <source>Update permissions of the &quot;Where&quot; destination if What and Where files have different permissions.
Only available in case of mirror backup.</source>
        <translation>Aktualizuje oprávnění cíle &quot;Kam&quot;, pokud mají soubory Co a Kam různá oprávnění.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Oprávnění</translation>
    </message>
    <message>
        <source>If difference in second between modification date of &quot;What&quot; source file and modification date of &quot;Where&quot; Destination file is less or equal
to &quot;delta Second&quot;, no update.</source>
        <translation>Je-li rozdíl v sekundách mezi datem změny zdrojového souboru &quot;Co&quot; a datem změny cílového souboru &quot;Kam&quot; menší nebo roven
hodnotě &quot;rozdíl v sekundách&quot;, soubor se neaktualizuje.</translation>
    </message>
    <message>
        <source>Delta second</source>
        <translation>Rozdíl (s)</translation>
    </message>
    <message>
        <source>Job number.</source>
        <translation>Číslo úlohy.</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>&quot;What&quot; source.</source>
        <translation>Zdroj &quot;Co&quot;.</translation>
    </message>
    <message>
        <source>What :</source>
        <translation>Co :</translation>
    </message>
    <message>
        <source>&quot;Where&quot; destination.</source>
        <translation>Cíl &quot;Kam&quot;.</translation>
    </message>
    <message>
        <source>Where :</source>
        <translation>Kam :</translation>
    </message>
    <message>
        <source>To parse the jobs up.</source>
        <translation>Procházení úloh nahoru.</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Předchozí</translation>
    </message>
    <message>
        <source>Change of Job (down or up)</source>
        <translation>Změna úlohy (dolů nebo nahoru)</translation>
    </message>
    <message>
        <source>Change Job</source>
        <translation>Změnit úlohu</translation>
    </message>
    <message>
        <source>To parse the jobs down.</source>
        <translation>Procházení úloh dolů.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Další</translation>
    </message>
    <message>
        <source>Delete files and directories &quot;in excess&quot; in Destination &quot;Where&quot;.
Only available in case of mirror backup.</source>
        <translation>Smaže &quot;přebývající&quot; soubory a adresáře v cíli &quot;Kam&quot;.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Delete in excess</source>
        <translation>Smazat přebývající</translation>
    </message>
    <message>
        <source>Directories that exists only in &quot;Where&quot; destination will be deleted.
Only available in case of mirror backup.</source>
        <translation>Adresáře, které existují jen v cíli &quot;Kam&quot;, budou smazány.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Adresáře</translation>
    </message>
    <message>
        <source>Files that exist only in &quot;Where&quot; destination will be deleted.
Only available in case of mirror backup.</source>
        <translation>Soubory, které existují jen v cíli &quot;Kam&quot;, budou smazány.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Soubory</translation>
    </message>
    <message>
        <source>Files that exist only in &quot;Where&quot; destination will be archived.
Only available in case of mirror backup.</source>
        <translation>Soubory, které existují jen v cíli &quot;Kam&quot;, budou archivovány.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archivovat</translation>
    </message>
    <message>
        <source>Update files and directories in &quot;Where&quot; destination .
Only available in case of mirror backup.</source>
        <translation>Aktualizuje soubory a adresáře v cíli &quot;Kam&quot; .
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Update missing</source>
        <translation>Doplnit chybějící</translation>
    </message>
    <message>
        <source>Update missing files of &quot;where&quot; destination.
Only available in case of mirror backup.</source>
        <translation>Doplní chybějící soubory v cíli &quot;kam&quot;.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Update missing directories of &quot;where&quot; destination.
Only available in case of mirror backup.</source>
        <translation>Doplní chybějící adresáře v cíli &quot;kam&quot;.
K dispozici jen u zálohy typu Zrcadlo.</translation>
    </message>
    <message>
        <source>Filters table of Tallowmere utility.</source>
        <translation>Tabulka filtrů nástroje Tallowmere.</translation>
    </message>
    <message>
        <source>Job Filters</source>
        <translation>Filtry úlohy</translation>
    </message>
    <message>
        <source>User list of filters to use in file and dir exclude list.</source>
        <translation>Uživatelský seznam filtrů pro seznamy vyloučených souborů a adresářů.</translation>
    </message>
    <message>
        <source>User Filter List</source>
        <translation>Uživatelský seznam filtrů</translation>
    </message>
    <message>
        <source>List of exclude directories from the current job.</source>
        <translation>Seznam adresářů vyloučených z aktuální úlohy.</translation>
    </message>
    <message>
        <source>Exclude Directories</source>
        <translation>Vyloučené adresáře</translation>
    </message>
    <message>
        <source>List of exclude files from the current job.</source>
        <translation>Seznam souborů vyloučených z aktuální úlohy.</translation>
    </message>
    <message>
        <source>Exclude Files</source>
        <translation>Vyloučené soubory</translation>
    </message>
    <message>
        <source>Choose a filter from user list to exclude directories.</source>
        <translation>Vybrat filtr z uživatelského seznamu pro vyloučení adresářů.</translation>
    </message>
    <message>
        <source>-&gt;</source>
        <translation>-&gt;</translation>
    </message>
    <message>
        <source>Choose a filter from user list to exclude files.</source>
        <translation>Vybrat filtr z uživatelského seznamu pro vyloučení souborů.</translation>
    </message>
    <message>
        <source>Delete the selected filters.</source>
        <translation>Smazat vybrané filtry.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Smazat</translation>
    </message>
    <message>
        <source>Choose a file name as a filter. This name will become a filter for files.</source>
        <translation>Vybrat název souboru jako filtr. Tento název se stane filtrem souborů.</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Vybrat</translation>
    </message>
    <message>
        <source>Help to create filter.</source>
        <translation>Nápověda k vytvoření filtru.</translation>
    </message>
    <message>
        <source>Help for filter design</source>
        <translation>Nápověda k tvorbě filtrů</translation>
    </message>
    <message>
        <source>Filter help</source>
        <translation>Nápověda k filtrům</translation>
    </message>
    <message>
        <source>From edit filter to user list filter.</source>
        <translation>Z pole pro úpravu do uživatelského seznamu filtrů.</translation>
    </message>
    <message>
        <source>From user list to edit filter.</source>
        <translation>Z uživatelského seznamu do pole pro úpravu.</translation>
    </message>
    <message>
        <source>&lt;-</source>
        <translation>&lt;-</translation>
    </message>
    <message>
        <source>To edit filter for user list.</source>
        <translation>Úprava filtru pro uživatelský seznam.</translation>
    </message>
    <message>
        <source>Reset the user filter list.</source>
        <translation>Obnovit uživatelský seznam filtrů.</translation>
    </message>
    <message>
        <source>Default List</source>
        <translation>Výchozí seznam</translation>
    </message>
    <message>
        <source>Filter Edit</source>
        <translation>Úprava filtru</translation>
    </message>
    <message>
        <source>&quot;Where&quot; source.</source>
        <translation>Zdroj &quot;Kam&quot;.</translation>
    </message>
    <message>
        <source>Choose a file name as a filter. This name will become a filter for exclude lists.</source>
        <translation>Vybrat název souboru jako filtr. Tento název se stane filtrem pro seznamy vyloučených.</translation>
    </message>
    <message>
        <source>Choose a directory name as a filter. This name will become a filter for directories.</source>
        <translation>Vybrat název adresáře jako filtr. Tento název se stane filtrem adresářů.</translation>
    </message>
    <message>
        <source>To copy filters from a given job by the spinbox.</source>
        <translation>Zkopíruje filtry z úlohy zvolené číselníkem.</translation>
    </message>
    <message>
        <source>Copy Job #</source>
        <translation>Kopírovat úlohu č.</translation>
    </message>
    <message>
        <source>The filters of job number X will replace the current filters.</source>
        <translation>Filtry úlohy číslo X nahradí aktuální filtry.</translation>
    </message>
    <message>
        <source>Preferences table.</source>
        <translation>Tabulka předvoleb.</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Předvolby</translation>
    </message>
    <message>
        <source>Choose the name of your default project.This project will be loaded at the launch of Tallowmere backup utility.</source>
        <translation>Zvolte název výchozího projektu. Tento projekt se načte při spuštění zálohovacího nástroje Tallowmere.</translation>
    </message>
    <message>
        <source>Tallowmere default project :</source>
        <translation>Výchozí projekt Tallowmere :</translation>
    </message>
    <message>
        <source>Choose the location of your project files : Bundle or Home.</source>
        <translation>Zvolte umístění souborů projektů : Bundle nebo Domovský adresář.</translation>
    </message>
    <message>
        <source>Location of project files</source>
        <translation>Umístění souborů projektů</translation>
    </message>
    <message>
        <source>Project files are stored in the Tallowmere.app bundle.</source>
        <translation>Soubory projektů se ukládají do balíku Tallowmere.app.</translation>
    </message>
    <message>
        <source>in Tallowmere Bundle</source>
        <translation>v balíku Tallowmere</translation>
    </message>
    <message>
        <source>Project files are stored in your home directory.
Tallowmere add a &quot;/tallowmere&quot; directory to your home directory.</source>
        <translation>Soubory projektů se ukládají do vašeho domovského adresáře.
Tallowmere v něm vytvoří adresář &quot;/tallowmere&quot;.</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Domovský adresář</translation>
    </message>
    <message>
        <source>Choose the location of your log files : Bundle or home.</source>
        <translation>Zvolte umístění souborů protokolu : Bundle nebo domovský adresář.</translation>
    </message>
    <message>
        <source>Location of log file</source>
        <translation>Umístění souborů protokolu</translation>
    </message>
    <message>
        <source>Log files are stored in the Tallowmere.app bundle.</source>
        <translation>Soubory protokolu se ukládají do balíku Tallowmere.app.</translation>
    </message>
    <message>
        <source>Log files are stored in your home directory.
Tallowmere add a &quot;/tallowmere/log&quot; directory to your home directory.</source>
        <translation>Soubory protokolu se ukládají do vašeho domovského adresáře.
Tallowmere v něm vytvoří adresář &quot;/tallowmere/log&quot;.</translation>
    </message>
    <message>
        <source>To delete old log files.</source>
        <translation>Smaže staré soubory protokolu.</translation>
    </message>
    <message>
        <source>Delete log files</source>
        <translation>Smazat protokoly</translation>
    </message>
    <message>
        <source>To view a log file in text mode.</source>
        <translation>Zobrazí soubor protokolu jako text.</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokol</translation>
    </message>
    <message>
        <source>Show the last log at the end of a backup process.</source>
        <translation>Na konci zálohování zobrazí poslední protokol.</translation>
    </message>
    <message>
        <source>Show log at backup end</source>
        <translation>Zobrazit protokol na konci</translation>
    </message>
    <message>
        <source>Backup priority : 6 is the highest priority.</source>
        <translation>Priorita zálohování : 6 je nejvyšší priorita.</translation>
    </message>
    <message>
        <source>Backup priority</source>
        <translation>Priorita zálohování</translation>
    </message>
    <message>
        <source>To view a log file in text mode with Console.app</source>
        <translation>Zobrazí soubor protokolu jako text v aplikaci Console.app</translation>
    </message>
    <message>
        <source>Console.app</source>
        <translation>Console.app</translation>
    </message>
    <message>
        <source>Menu bar of Tallowmere utility.</source>
        <translation>Nabídková lišta nástroje Tallowmere.</translation>
    </message>
    <message>
        <source>To manage Tallowmere backup project.</source>
        <translation>Správa zálohovacího projektu Tallowmere.</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Recent projects.</source>
        <translation>Nedávné projekty.</translation>
    </message>
    <message>
        <source>Recents Projects</source>
        <translation>Nedávné projekty</translation>
    </message>
    <message>
        <source>Recent log files.</source>
        <translation>Nedávné soubory protokolu.</translation>
    </message>
    <message>
        <source>Recents log file</source>
        <translation>Nedávné protokoly</translation>
    </message>
    <message>
        <source>To manage jobs of the current project of backup.</source>
        <translation>Správa úloh aktuálního zálohovacího projektu.</translation>
    </message>
    <message>
        <source>Job</source>
        <translation>Úloha</translation>
    </message>
    <message>
        <source>Choose tab of Tallowmere backup utility.</source>
        <translation>Výběr karty zálohovacího nástroje Tallowmere.</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Karta</translation>
    </message>
    <message>
        <source>Help.</source>
        <translation>Nápověda.</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Choose your language</source>
        <translation>Zvolte jazyk</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Jazyk</translation>
    </message>
    <message>
        <source>New Project ...</source>
        <translation>Nový projekt ...</translation>
    </message>
    <message>
        <source>New Project : Start a new project of backup</source>
        <translation>Nový projekt : začít nový zálohovací projekt</translation>
    </message>
    <message>
        <source>Open Project ...</source>
        <translation>Otevřít projekt ...</translation>
    </message>
    <message>
        <source>Open Project : Open an existant project of backup.</source>
        <translation>Otevřít projekt : otevře existující zálohovací projekt.</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>Uložit projekt</translation>
    </message>
    <message>
        <source>Save Project : Save current project of backup.</source>
        <translation>Uložit projekt : uloží aktuální zálohovací projekt.</translation>
    </message>
    <message>
        <source>Stop and close the Tallowmere application.</source>
        <translation>Zastavit a zavřít aplikaci Tallowmere.</translation>
    </message>
    <message>
        <source>Exec Project</source>
        <translation>Spustit projekt</translation>
    </message>
    <message>
        <source>New Job ...</source>
        <translation>Nová úloha ...</translation>
    </message>
    <message>
        <source>New Job : To create a new job of backup in the current project.
A project must contain at least one job of backup. </source>
        <translation>Nová úloha : vytvoří novou zálohovací úlohu v aktuálním projektu.
Projekt musí obsahovat alespoň jednu zálohovací úlohu. </translation>
    </message>
    <message>
        <source>New Job : To create a new job of backup in the current project.
A project must contain at least one job of backup.</source>
        <translation>Nová úloha : vytvoří novou zálohovací úlohu v aktuálním projektu.
Projekt musí obsahovat alespoň jednu zálohovací úlohu.</translation>
    </message>
    <message>
        <source>Delete Job : Delete the selected job from the current project of backup.</source>
        <translation>Smazat úlohu : smaže vybranou úlohu z aktuálního zálohovacího projektu.</translation>
    </message>
    <message>
        <source>What ...</source>
        <translation>Co ...</translation>
    </message>
    <message>
        <source>&quot;What&quot; : Source. What do you want to backup as source ?
Source must be a directory or a volume.</source>
        <translation>&quot;Co&quot; : zdroj. Co chcete zálohovat jako zdroj ?
Zdrojem musí být adresář nebo svazek.</translation>
    </message>
    <message>
        <source>Where ...</source>
        <translation>Kam ...</translation>
    </message>
    <message>
        <source>&quot;Where&quot; : Destination. Where do you want to backup &quot;What&quot; that
you choose as source. Must be a directory or a volume.</source>
        <translation>&quot;Kam&quot; : cíl. Kam chcete zálohovat &quot;Co&quot;, které
jste zvolili jako zdroj ? Musí to být adresář nebo svazek.</translation>
    </message>
    <message>
        <source>Job Up : To change job position in the job list.</source>
        <translation>Úlohu nahoru : změní pořadí úlohy v seznamu.</translation>
    </message>
    <message>
        <source>Job Down : To change job position in the job list.</source>
        <translation>Úlohu dolů : změní pořadí úlohy v seznamu.</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Hlavní</translation>
    </message>
    <message>
        <source>Main Tab : To create and save projects of backup. A project is a list of jobs.
Each job is a process of backup with a source (What) and a destination (Where) and options.</source>
        <translation>Hlavní karta : vytváření a ukládání zálohovacích projektů. Projekt je seznam úloh.
Každá úloha je záloha se zdrojem (Co), cílem (Kam) a volbami.</translation>
    </message>
    <message>
        <source>To choose filters used to exclude files or directories from the current job.</source>
        <translation>Výběr filtrů, které z aktuální úlohy vyloučí soubory nebo adresáře.</translation>
    </message>
    <message>
        <source>Save Project as ...</source>
        <translation>Uložit projekt jako ...</translation>
    </message>
    <message>
        <source>Save Project as : Save current project of backup with a file dialog.</source>
        <translation>Uložit projekt jako : uloží aktuální zálohovací projekt pod zvoleným názvem.</translation>
    </message>
    <message>
        <source>Preferences tab.</source>
        <translation>Karta předvoleb.</translation>
    </message>
    <message>
        <source>Mirror Backup</source>
        <translation>Záloha Zrcadlo</translation>
    </message>
    <message>
        <source>Job is a backup mirror.&quot;Where&quot; destination will be updated from &quot; What&quot; source.</source>
        <translation>Úloha je zrcadlová záloha. Cíl &quot;Kam&quot; se aktualizuje ze zdroje &quot; Co&quot;.</translation>
    </message>
    <message>
        <source>Synchro Backup</source>
        <translation>Záloha Synchro</translation>
    </message>
    <message>
        <source>Job is a synchronization.&quot; What&quot; source and &quot;Where&quot; destination will be synchronized.</source>
        <translation>Úloha je synchronizace. Zdroj &quot; Co&quot; a cíl &quot;Kam&quot; budou synchronizovány.</translation>
    </message>
    <message>
        <source>Clean Where Dir</source>
        <translation>Čištění adresáře Kam</translation>
    </message>
    <message>
        <source>To clean the job destination &quot;Where&quot; following filters tab.</source>
        <translation>Vyčistí cíl úlohy &quot;Kam&quot; podle karty filtrů.</translation>
    </message>
    <message>
        <source>recent0</source>
        <translation>recent0</translation>
    </message>
    <message>
        <source>recent1</source>
        <translation>recent1</translation>
    </message>
    <message>
        <source>recent2</source>
        <translation>recent2</translation>
    </message>
    <message>
        <source>recent3</source>
        <translation>recent3</translation>
    </message>
    <message>
        <source>recent4</source>
        <translation>recent4</translation>
    </message>
    <message>
        <source>LogFile0</source>
        <translation>LogFile0</translation>
    </message>
    <message>
        <source>logFile1</source>
        <translation>logFile1</translation>
    </message>
    <message>
        <source>logFile2</source>
        <translation>logFile2</translation>
    </message>
    <message>
        <source>logFile3</source>
        <translation>logFile3</translation>
    </message>
    <message>
        <source>logFile4</source>
        <translation>logFile4</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Smazat vše</translation>
    </message>
    <message>
        <source>To delete all jobs from the current project of backup.</source>
        <translation>Smaže všechny úlohy z aktuálního zálohovacího projektu.</translation>
    </message>
    <message>
        <source> To delete all jobs from the current project of backup.</source>
        <translation> Smaže všechny úlohy z aktuálního zálohovacího projektu.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>O programu</translation>
    </message>
    <message>
        <source>About Tallowmere.</source>
        <translation>O programu Tallowmere.</translation>
    </message>
    <message>
        <source>English language</source>
        <translation>Anglický jazyk</translation>
    </message>
    <message>
        <source>French language</source>
        <translation>Francouzský jazyk</translation>
    </message>
    <message>
        <source>To set options of current job.</source>
        <translation>Nastavení voleb aktuální úlohy.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Nápověda</translation>
    </message>
    <message>
        <source>Swap all</source>
        <translation>Prohodit vše</translation>
    </message>
    <message>
        <source>Swap source &quot;What&quot; and destination &quot;Where&quot; of all Mirror, Synchro and Move jobs of the current project.</source>
        <translation>Prohodit zdroj &quot;Co&quot; a cíl &quot;Kam&quot; u všech úloh typu Zrcadlo, Synchro a Přesun v aktuálním projektu.</translation>
    </message>
    <message>
        <source>Swap current</source>
        <translation>Prohodit aktuální</translation>
    </message>
    <message>
        <source>To swap source &quot;What&quot; and destination &quot;Where&quot; of the current job for Mirror, Synchro and Move options.</source>
        <translation>Prohodí zdroj &quot;Co&quot; a cíl &quot;Kam&quot; aktuální úlohy u voleb Zrcadlo, Synchro a Přesun.</translation>
    </message>
    <message>
        <source>Move job</source>
        <translation>Úloha Přesun</translation>
    </message>
    <message>
        <source>Move : move files from What dir to Where dir.</source>
        <translation>Přesun : přesun souborů z adresáře Co do adresáře Kam.</translation>
    </message>
    <message>
        <source>Czech language</source>
        <translation>Český jazyk</translation>
    </message>
</context>
<context>
    <name>XmlFile</name>
    <message>
        <source>Line %1 of the text to be written would not read back:
%2
A name or a filter probably holds a character that the file cannot keep. The previous file is kept.</source>
        <translation>Řádek %1 zapisovaného textu by nešlo znovu načíst:
%2
Některý název nebo filtr nejspíš obsahuje znak, který soubor nedokáže uchovat. Předchozí soubor zůstává zachován.</translation>
    </message>
    <message>
        <source>Elements are nested more than %1 levels deep.</source>
        <translation>Prvky jsou vnořeny hlouběji než do %1 úrovní.</translation>
    </message>
</context>
</TS>
