<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>CIniFile</name>
    <message>
        <source>Parse Error at line %1, column %2:
%3</source>
        <translation>Erreur d&apos;analyse à la ligne %1, colonne %2&#xa0;:
%3</translation>
    </message>
    <message>
        <source>This is not a Tallowmere preferences file.</source>
        <translation>Ce n&apos;est pas un fichier de préférences de Tallowmere.</translation>
    </message>
</context>
<context>
    <name>CJob</name>
    <message>
        <source>Mirror</source>
        <translation>Miroir</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Transfert</translation>
    </message>
</context>
<context>
    <name>CLogFile</name>
    <message>
        <source>Time stamp : %1_%2_%3 %4h %5mn %6s %7ms</source>
        <translation>Horodatage : %1_%2_%3 %4h %5mn %6s %7ms</translation>
    </message>
</context>
<context>
    <name>CParameterXML</name>
    <message>
        <source>Parse Error at line %1, column %2:
%3</source>
        <translation>Erreur d&apos;analyse à la ligne %1, colonne %2&#xa0;:
%3</translation>
    </message>
    <message>
        <source>This is not a Tallowmere project file.</source>
        <translation>Ce n&apos;est pas un fichier de projet de Tallowmere.</translation>
    </message>
</context>
<context>
    <name>CProcess</name>
    <message>
        <source>Begin of Job #%1</source>
        <translation>Début de la tâche n°%1</translation>
    </message>
    <message>
        <source>WhatDir : </source>
        <translation>Répertoire Quoi : </translation>
    </message>
    <message>
        <source>WhereDir : </source>
        <translation>Répertoire Où : </translation>
    </message>
    <message>
        <source>Backup type : </source>
        <translation>Type de sauvegarde : </translation>
    </message>
    <message>
        <source>As the Y/N checkbox of the job was not checked, nothing have been done for this job.</source>
        <translation>Comme la case O/N de la tâche n&apos;était pas cochée, rien n&apos;a été fait pour cette tâche.</translation>
    </message>
    <message>
        <source>End of Job #%1</source>
        <translation>Fin de la tâche n°%1</translation>
    </message>
    <message>
        <source>As the Y/N checkbox of the job was partially checked, this is a test of backup. Nothing have been done for this job, only the following log.</source>
        <translation>Comme la case O/N de la tâche était partiellement cochée, ceci est un test de sauvegarde. Rien n&apos;a été fait pour cette tâche, seulement le journal qui suit.</translation>
    </message>
    <message>
        <source>Processing Job #%1</source>
        <translation>Traitement de la tâche n°%1</translation>
    </message>
    <message>
        <source>Error : job not completed, the job was canceled by the user.</source>
        <translation>Erreur : tâche non terminée, la tâche a été annulée par l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>End of Backup project</source>
        <translation>Fin de la sauvegarde du projet</translation>
    </message>
    <message>
        <source>Error : Tallowmere project not totally completed, the backup was canceled by the user.</source>
        <translation>Erreur : projet Tallowmere non terminé entièrement, la sauvegarde a été annulée par l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>Error : the backup could not start.</source>
        <translation>Erreur : la sauvegarde n&apos;a pas pu démarrer.</translation>
    </message>
    <message>
        <source>Error : the job failed and was not completed : </source>
        <translation>Erreur : la tâche a échoué et n&apos;a pas été terminée : </translation>
    </message>
</context>
<context>
    <name>CUtil</name>
    <message>
        <source>Copying : </source>
        <translation>Copie : </translation>
    </message>
    <message>
        <source>Error while copying : </source>
        <translation>Erreur lors de la copie : </translation>
    </message>
    <message>
        <source>Creating : </source>
        <translation>Création : </translation>
    </message>
    <message>
        <source>Error while creating : </source>
        <translation>Erreur lors de la création : </translation>
    </message>
    <message>
        <source>Deleting : </source>
        <translation>Suppression : </translation>
    </message>
    <message>
        <source>Error while deleting : </source>
        <translation>Erreur lors de la suppression : </translation>
    </message>
    <message>
        <source>Fixing permissions : </source>
        <translation>Correction des permissions : </translation>
    </message>
    <message>
        <source>Error while fixing permissions : </source>
        <translation>Erreur lors de la correction des permissions : </translation>
    </message>
    <message>
        <source>deleting</source>
        <translation>suppression</translation>
    </message>
    <message>
        <source>Due to the previous error, the following file has not been deleted : </source>
        <translation>En raison de l&apos;erreur précédente, le fichier suivant n&apos;a pas été supprimé : </translation>
    </message>
    <message>
        <source>Archiving : </source>
        <translation>Archivage : </translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Miroir</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Transfert</translation>
    </message>
    <message>
        <source>Error : the &quot;What&quot; directory has been unmounted during the process of this job.</source>
        <translation>Erreur : le répertoire &quot;Quoi&quot; a été démonté pendant le traitement de cette tâche.</translation>
    </message>
    <message>
        <source>Error : the &quot;Where&quot;directory has been unmounted during the process of this job.</source>
        <translation>Erreur : le répertoire &quot;Où&quot; a été démonté pendant le traitement de cette tâche.</translation>
    </message>
    <message>
        <source>Error : the &quot;What&quot; and &quot;Where&quot; directories overlap, nothing has been done for this job.</source>
        <translation>Erreur : les répertoires &quot;Quoi&quot; et &quot;Où&quot; se chevauchent, rien n&apos;a été fait pour cette tâche.</translation>
    </message>
    <message>
        <source>Exploring where Dir</source>
        <translation>Exploration du répertoire Où</translation>
    </message>
    <message>
        <source>exploring what Dir</source>
        <translation>exploration du répertoire Quoi</translation>
    </message>
    <message>
        <source>Comparing Dirs</source>
        <translation>Comparaison des répertoires</translation>
    </message>
    <message>
        <source>Deleting</source>
        <translation>Suppression</translation>
    </message>
    <message>
        <source>Copying</source>
        <translation>Copie</translation>
    </message>
    <message>
        <source>Fixing</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>Error while exploring : </source>
        <translation>Erreur lors de l&apos;exploration : </translation>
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
        <translation>À propos de Tallowmere ...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source> for Window (and source code ready to compile)</source>
        <translation> pour Window (et code source prêt à être compilé)</translation>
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
        <translation> Tous droits réservés.</translation>
    </message>
    <message>
        <source> is a backup utility for Window compiled with the help of Qt libraries. </source>
        <translation> est un utilitaire de sauvegarde pour Window compilé à l&apos;aide des bibliothèques Qt. </translation>
    </message>
    <message>
        <source> is a freeware. It is free, freely usable and you can distribute as many times as you like and use it as long as you want. You can find the latest version on the website: </source>
        <translation> est un logiciel gratuit. Il est libre, utilisable librement, vous pouvez le distribuer autant de fois que vous le souhaitez et l&apos;utiliser aussi longtemps que vous le voulez. Vous trouverez la dernière version sur le site web : </translation>
    </message>
    <message>
        <source>https://tallowmere.example.org/</source>
        <translation>https://tallowmere.example.org/</translation>
    </message>
    <message>
        <source>If you find a bug, an anomaly, an error or you wish to make suggestions to improve </source>
        <translation>Si vous trouvez un bogue, une anomalie, une erreur ou si vous souhaitez faire des suggestions pour améliorer </translation>
    </message>
    <message>
        <source>, send an email to: </source>
        <translation>, envoyez un courriel à : </translation>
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
        <translation>L&apos;utilitaire de sauvegarde est fourni &amp;laquo; EN L&apos;ÉTAT &amp;raquo; sans garantie d&apos;aucune sorte, y compris les garanties de conception, de qualité marchande et d&apos;adéquation à un usage particulier. </translation>
    </message>
    <message>
        <source>Many thanks to Radomila Kvapilová for the Czech translation.</source>
        <translation>Merci à Radomila Kvapilová pour la traduction tchèque.</translation>
    </message>
</context>
<context>
    <name>DialogLog</name>
    <message>
        <source>Log file</source>
        <translation>Fichier journal</translation>
    </message>
    <message>
        <source>When checked, only errors are shown.</source>
        <translation>Si la case est cochée, seules les erreurs sont affichées.</translation>
    </message>
    <message>
        <source>Only errors</source>
        <translation>Erreurs seulement</translation>
    </message>
    <message>
        <source>Console.app</source>
        <translation>Console.app</translation>
    </message>
    <message>
        <source>Close the log window.</source>
        <translation>Fermer la fenêtre du journal.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Begin of</source>
        <translation>Début de</translation>
    </message>
    <message>
        <source>Time stamp</source>
        <translation>Horodatage</translation>
    </message>
    <message>
        <source>WhatDir</source>
        <translation>Répertoire Quoi</translation>
    </message>
    <message>
        <source>Backup type</source>
        <translation>Type de sauvegarde</translation>
    </message>
    <message>
        <source>WhereDir</source>
        <translation>Répertoire Où</translation>
    </message>
    <message>
        <source>End of</source>
        <translation>Fin de</translation>
    </message>
    <message>
        <source>As the Y/N checkbox</source>
        <translation>Comme la case O/N</translation>
    </message>
    <message>
        <source>Error :</source>
        <translation>Erreur :</translation>
    </message>
    <message>
        <source>Error while </source>
        <translation>Erreur lors de </translation>
    </message>
    <message>
        <source>Due to the previous error, the following file has not been deleted : </source>
        <translation>En raison de l&apos;erreur précédente, le fichier suivant n&apos;a pas été supprimé : </translation>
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
        <translation>Aucune tâche dans le projet courant. Veuillez ajouter une tâche.</translation>
    </message>
    <message>
        <source>Please, select a job before to navigate in tabs.</source>
        <translation>Veuillez sélectionner une tâche avant de naviguer dans les onglets.</translation>
    </message>
    <message>
        <source>Unchecked : Job will not be performed.
Partially checked : Log only for job testing.
Checked : Job will be performed.</source>
        <translation>Non cochée&#xa0;: la tâche ne sera pas exécutée.
Partiellement cochée&#xa0;: seulement le journal, pour tester la tâche.
Cochée&#xa0;: la tâche sera exécutée.</translation>
    </message>
    <message>
        <source>Choose the backup type by the mean of the combobox.
Mirror : from What dir to Where dir.
Synchro : most recent between What and Where dirs.
Clean : cleaning of Where dir following filters.
Move : move files from What dir to Where dir.</source>
        <translation>Choisissez le type de sauvegarde à l&apos;aide de la liste déroulante.
Miroir&#xa0;: du répertoire Quoi vers le répertoire Où.
Synchro&#xa0;: le plus récent entre les répertoires Quoi et Où.
Nettoyage&#xa0;: nettoyage du répertoire Où selon les filtres.
Transfert&#xa0;: déplace les fichiers du répertoire Quoi vers le répertoire Où.</translation>
    </message>
    <message>
        <source>Source directory in case of Mirror, Synchro or Move job.</source>
        <translation>Répertoire source pour une tâche Miroir, Synchro ou Transfert.</translation>
    </message>
    <message>
        <source>Destination directory in case of Mirror, Synchro, Clean or Move job.</source>
        <translation>Répertoire de destination pour une tâche Miroir, Synchro, Nettoyage ou Transfert.</translation>
    </message>
    <message>
        <source>Ready : Directories are mounted.
Not ready : at least one directory is not mounted.</source>
        <translation>Prêt&#xa0;: les répertoires sont montés.
Pas prêt&#xa0;: au moins un répertoire n&apos;est pas monté.</translation>
    </message>
    <message>
        <source>Y/N</source>
        <translation>O/N</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>What</source>
        <translation>Quoi</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Où</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Miroir</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>Synchro</translation>
    </message>
    <message>
        <source>Clean</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Move</source>
        <translation>Transfert</translation>
    </message>
    <message>
        <source>Unable to open log file:
%1</source>
        <translation>Impossible d&apos;ouvrir le fichier journal&#xa0;:
%1</translation>
    </message>
    <message>
        <source>Open a log file</source>
        <translation>Ouvrir un fichier journal</translation>
    </message>
    <message>
        <source>Tallowmere file log (*.log)</source>
        <translation>Fichier journal Tallowmere (*.log)</translation>
    </message>
    <message>
        <source>Select one or more log files to delete.</source>
        <translation>Sélectionnez un ou plusieurs fichiers journaux à supprimer.</translation>
    </message>
    <message>
        <source>Unable to delete the current log file :
%1
as a job is currently processing.</source>
        <translation>Impossible de supprimer le fichier journal courant&#xa0;:
%1
car une tâche est en cours de traitement.</translation>
    </message>
    <message>
        <source>Unable to delete one or more log files.</source>
        <translation>Impossible de supprimer un ou plusieurs fichiers journaux.</translation>
    </message>
    <message>
        <source>
Help for file filters of Tallowmere.

</source>
        <translation>
Aide pour les filtres de fichiers de Tallowmere.

</translation>
    </message>
    <message>
        <source>c	Any character represents itself apart from those mentioned below.
	Thus c matches the character c.
</source>
        <translation>c	Tout caractère se représente lui-même, sauf ceux cités ci-dessous.
	Ainsi c correspond au caractère c.
</translation>
    </message>
    <message>
        <source>?	Matches any single character. It is the same as &quot;.&quot; in full regexps.
</source>
        <translation>?	Correspond à un seul caractère quelconque. Comme &quot;.&quot; dans les
	expressions rationnelles complètes.
</translation>
    </message>
    <message>
        <source>*	Matches zero or more of any characters. It is the same as .* in full
</source>
        <translation>*	Correspond à zéro, un ou plusieurs caractères quelconques. Comme .*
</translation>
    </message>
    <message>
        <source>	regexps.
</source>
        <translation>	dans les expressions rationnelles complètes.
</translation>
    </message>
    <message>
        <source>[...]	Sets of characters can be represented in square brackets, similar
</source>
        <translation>[...]	Des ensembles de caractères s&apos;écrivent entre crochets, comme dans les
</translation>
    </message>
    <message>
        <source>	to full regexps. Within the character class, like outside, backslash
</source>
        <translation>	expressions rationnelles complètes. Dans la classe de caractères,
</translation>
    </message>
    <message>
        <source>	has no special meaning.

</source>
        <translation>	comme en dehors, la barre oblique inverse n&apos;a pas de sens particulier.

</translation>
    </message>
    <message>
        <source>1) Characters \ / : * ? &lt; &gt; and | are forbidden in file name.
</source>
        <translation>1) Les caractères \ / : * ? &lt; &gt; et | sont interdits dans un nom de fichier.
</translation>
    </message>
    <message>
        <source>2) Filters like *? or ?* or ??* or ** are equivalent to * and are replaced by *
</source>
        <translation>2) Les filtres comme *? ou ?* ou ??* ou ** équivalent à * et sont remplacés par *
</translation>
    </message>
    <message>
        <source>3) Filters are case insensitive.
</source>
        <translation>3) Les filtres ne distinguent pas les majuscules des minuscules.
</translation>
    </message>
    <message>
        <source>4) Examples of filters : *.pdf, 4DFV????.jpg, *.???, ._*.*, etc.


</source>
        <translation>4) Exemples de filtres&#xa0;: *.pdf, 4DFV????.jpg, *.???, ._*.*, etc.


</translation>
    </message>
    <message>
        <source>No filter in the user filter list.</source>
        <translation>Aucun filtre dans la liste de filtres utilisateur.</translation>
    </message>
    <message>
        <source>Please, select items in the user filter list.</source>
        <translation>Veuillez sélectionner des éléments dans la liste de filtres utilisateur.</translation>
    </message>
    <message>
        <source>Filter is not canonical. Please, consult the filter help.</source>
        <translation>Le filtre n&apos;est pas valide. Veuillez consulter l&apos;aide sur les filtres.</translation>
    </message>
    <message>
        <source>No filter in the line edit.</source>
        <translation>Aucun filtre dans la zone de saisie.</translation>
    </message>
    <message>
        <source>This filter is allready in the user list.</source>
        <translation>Ce filtre est déjà dans la liste utilisateur.</translation>
    </message>
    <message>
        <source>Please, select an item of the user filter list.</source>
        <translation>Veuillez sélectionner un élément de la liste de filtres utilisateur.</translation>
    </message>
    <message>
        <source>Choose a file name as a filter</source>
        <translation>Choisissez un nom de fichier comme filtre</translation>
    </message>
    <message>
        <source>Please, select items to delete in the user filter list.</source>
        <translation>Veuillez sélectionner les éléments à supprimer dans la liste de filtres utilisateur.</translation>
    </message>
    <message>
        <source>No filter in the exclude directory list.</source>
        <translation>Aucun filtre dans la liste des répertoires exclus.</translation>
    </message>
    <message>
        <source>Please, select items to delete in the exclude directory list.</source>
        <translation>Veuillez sélectionner les éléments à supprimer dans la liste des répertoires exclus.</translation>
    </message>
    <message>
        <source>No filter in the exclude file list.</source>
        <translation>Aucun filtre dans la liste des fichiers exclus.</translation>
    </message>
    <message>
        <source>Please select items to delete in the exclude file list.</source>
        <translation>Veuillez sélectionner les éléments à supprimer dans la liste des fichiers exclus.</translation>
    </message>
    <message>
        <source>Choose a directory name as a filter for exclude list.</source>
        <translation>Choisissez un nom de répertoire comme filtre pour la liste d&apos;exclusion.</translation>
    </message>
    <message>
        <source>Choose a file name as a filter for exclude list.</source>
        <translation>Choisissez un nom de fichier comme filtre pour la liste d&apos;exclusion.</translation>
    </message>
    <message>
        <source>Sorry, only one job in the current project.</source>
        <translation>Désolé, il n&apos;y a qu&apos;une seule tâche dans le projet courant.</translation>
    </message>
    <message>
        <source>Please, select another job than the current one.</source>
        <translation>Veuillez sélectionner une autre tâche que la tâche courante.</translation>
    </message>
    <message>
        <source>Do you want to copy filters of job #%1 to the current job ?</source>
        <translation>Voulez-vous copier les filtres de la tâche n°%1 dans la tâche courante&#xa0;?</translation>
    </message>
    <message>
        <source>Unchecked : Job will be not performed.
Partially checked : Log only for job testing.
Checked : Job will be performed.</source>
        <translation>Non cochée&#xa0;: la tâche ne sera pas exécutée.
Partiellement cochée&#xa0;: journal seulement, pour tester la tâche.
Cochée&#xa0;: la tâche sera exécutée.</translation>
    </message>
    <message>
        <source>Ready : Directories are mounted.
Not ready : at least one directory not mounted.</source>
        <translation>Prêt&#xa0;: les répertoires sont montés.
Pas prêt&#xa0;: au moins un répertoire non monté.</translation>
    </message>
    <message>
        <source>Source directory in case of mirror.</source>
        <translation>Répertoire source dans le cas d&apos;un miroir.</translation>
    </message>
    <message>
        <source>Destination directory in case of mirror.</source>
        <translation>Répertoire de destination dans le cas d&apos;un miroir.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Not ready !</source>
        <translation>Pas prêt&#xa0;!</translation>
    </message>
    <message>
        <source>No job to delete.</source>
        <translation>Aucune tâche à supprimer.</translation>
    </message>
    <message>
        <source>Please, select a job to delete.</source>
        <translation>Veuillez sélectionner une tâche à supprimer.</translation>
    </message>
    <message>
        <source>Do you want to delete job number %1, else select another row job.</source>
        <translation>Voulez-vous supprimer la tâche numéro %1&#xa0;? Sinon, sélectionnez une autre ligne.</translation>
    </message>
    <message>
        <source>Please, select a job to set up type of backup.</source>
        <translation>Veuillez sélectionner une tâche pour choisir le type de sauvegarde.</translation>
    </message>
    <message>
        <source>Please, select a job to set up What to backup.</source>
        <translation>Veuillez sélectionner une tâche pour choisir Quoi sauvegarder.</translation>
    </message>
    <message>
        <source>Please, select a job to set up Where to backup.</source>
        <translation>Veuillez sélectionner une tâche pour choisir Où sauvegarder.</translation>
    </message>
    <message>
        <source>No &quot;What&quot; source with the Clean option.
The &quot;Where&quot; destination will be cleaned.</source>
        <translation>Pas de source &quot;Quoi&quot; avec l&apos;option Nettoyage.
La destination &quot;Où&quot; sera nettoyée.</translation>
    </message>
    <message>
        <source>Open What Directory</source>
        <translation>Ouvrir le répertoire Quoi</translation>
    </message>
    <message>
        <source>Open Where Directory</source>
        <translation>Ouvrir le répertoire Où</translation>
    </message>
    <message>
        <source>Swap is not available for jobs with &quot;clean&quot; option.</source>
        <translation>L&apos;échange n&apos;est pas disponible pour les tâches avec l&apos;option &quot;Nettoyage&quot;.</translation>
    </message>
    <message>
        <source>Do you want to swap &quot;What&quot; source and &quot;Where&quot; destination for all jobs, except the ones with the &quot;clean&quot; option ?</source>
        <translation>Voulez-vous échanger la source &quot;Quoi&quot; et la destination &quot;Où&quot; de toutes les tâches, sauf celles avec l&apos;option &quot;Nettoyage&quot;&#xa0;?</translation>
    </message>
    <message>
        <source>Do you want to delete all jobs ?</source>
        <translation>Voulez-vous supprimer toutes les tâches&#xa0;?</translation>
    </message>
    <message>
        <source>Unable to save the initialisation file.</source>
        <translation>Impossible d&apos;enregistrer le fichier des préférences.</translation>
    </message>
    <message>
        <source>Unable to save the current project.</source>
        <translation>Impossible d&apos;enregistrer le projet courant.</translation>
    </message>
    <message>
        <source>Unable to open the project file :
</source>
        <translation>Impossible d&apos;ouvrir le fichier de projet&#xa0;:
</translation>
    </message>
    <message>
        <source>Unable to save an empty project.</source>
        <translation>Impossible d&apos;enregistrer un projet vide.</translation>
    </message>
    <message>
        <source>Current project : </source>
        <translation>Projet courant&#xa0;: </translation>
    </message>
    <message>
        <source>Do you want to save the current project ?</source>
        <translation>Voulez-vous enregistrer le projet courant&#xa0;?</translation>
    </message>
    <message>
        <source>Unable to open file:
%1</source>
        <translation>Impossible d&apos;ouvrir le fichier&#xa0;:
%1</translation>
    </message>
    <message>
        <source>Do you want to stop the backup of current project ?</source>
        <translation>Voulez-vous arrêter la sauvegarde du projet courant&#xa0;?</translation>
    </message>
    <message>
        <source>Do you want to save the current project before to close Tallowmere ?</source>
        <translation>Voulez-vous enregistrer le projet courant avant de fermer Tallowmere&#xa0;?</translation>
    </message>
    <message>
        <source>Do you want to close Tallowmere ?</source>
        <translation>Voulez-vous fermer Tallowmere&#xa0;?</translation>
    </message>
    <message>
        <source>Open a project</source>
        <translation>Ouvrir un projet</translation>
    </message>
    <message>
        <source>Tallowmere file project Files (*.xml)</source>
        <translation>Fichiers de projet Tallowmere (*.xml)</translation>
    </message>
    <message>
        <source>Save a project</source>
        <translation>Enregistrer un projet</translation>
    </message>
    <message>
        <source>No checked job in the Y/N column.
Please, check at least one job.</source>
        <translation>Aucune tâche cochée dans la colonne O/N.
Veuillez cocher au moins une tâche.</translation>
    </message>
    <message>
        <source>Jobs with unavailable directories
Please, check paths of What and Where directories,
or uncheck the Y/N checkbox of the not ready jobs.</source>
        <translation>Tâches avec des répertoires indisponibles
Veuillez vérifier les chemins des répertoires Quoi et Où,
ou décocher la case O/N des tâches qui ne sont pas prêtes.</translation>
    </message>
    <message>
        <source>This is a file log of Tallowmere backup</source>
        <translation>Ceci est un fichier journal de sauvegarde Tallowmere</translation>
    </message>
    <message>
        <source>Name of this file log : </source>
        <translation>Nom de ce fichier journal : </translation>
    </message>
    <message>
        <source>Tallowmere project : 
</source>
        <translation>Projet Tallowmere : 
</translation>
    </message>
    <message>
        <source>The backup has been stopped unfinished.</source>
        <translation>La sauvegarde a été arrêtée avant la fin.</translation>
    </message>
    <message>
        <source>End of backup.</source>
        <translation>Fin de la sauvegarde.</translation>
    </message>
    <message>
        <source>The file %1 already exists.
Do you want to replace it ?</source>
        <translation>Le fichier %1 existe déjà.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>The backup is stopping...</source>
        <translation>La sauvegarde s&apos;arrête...</translation>
    </message>
    <message>
        <source>The log file could not be written:
%1
The backup has been stopped unfinished.</source>
        <translation>Le fichier journal n&apos;a pas pu être écrit&#xa0;:
%1
La sauvegarde a été arrêtée avant la fin.</translation>
    </message>
    <message>
        <source>Job #%1 : %2</source>
        <translation>Tâche n°%1 : %2</translation>
    </message>
    <message>
        <source>Log files (*.log)</source>
        <translation>Fichiers journaux (*.log)</translation>
    </message>
    <message>
        <source>This name holds a control character, which Tallowmere cannot store:
%1
Please, rename it or choose another one.</source>
        <translation>Ce nom contient un caractère de contrôle, que Tallowmere ne peut pas enregistrer&#xa0;:
%1
Veuillez le renommer ou en choisir un autre.</translation>
    </message>
    <message>
        <source>Unable to read the preferences file :
%1
%2
The default preferences are used. The file will be replaced with the preferences shown when Tallowmere is closed.</source>
        <translation>Impossible de lire le fichier de préférences&#xa0;:
%1
%2
Les préférences par défaut sont utilisées. Le fichier sera remplacé par les préférences affichées à la fermeture de Tallowmere.</translation>
    </message>
    <message>
        <source>Do you want to replace the user filter list with the default list ?</source>
        <translation>Voulez-vous remplacer la liste de filtres utilisateur par la liste par défaut&#xa0;?</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Do you want to delete the log file %1 ?</source>
        <translation>Voulez-vous supprimer le fichier journal %1&#xa0;?</translation>
    </message>
    <message numerus="yes">
        <source>Do you want to delete these %n log files ?</source>
        <translation>
            <numerusform>Voulez-vous supprimer ce fichier journal&#xa0;?</numerusform>
            <numerusform>Voulez-vous supprimer ces %n fichiers journaux&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>The backup has ended. Its message will be shown when the open window is closed.</source>
        <translation>La sauvegarde est terminée. Son message sera affiché à la fermeture de la fenêtre ouverte.</translation>
    </message>
    <message>
        <source>job #%1</source>
        <translation>tâche n°%1</translation>
    </message>
    <message>
        <source>The backup could not start: the system could not make a thread for it.</source>
        <translation>La sauvegarde n&apos;a pas pu démarrer&#xa0;: le système n&apos;a pas pu créer de fil d&apos;exécution pour elle.</translation>
    </message>
    <message>
        <source>The file %1 has been changed since it was opened.
Do you want to replace it ?</source>
        <translation>Le fichier %1 a été modifié depuis son ouverture.
Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Enregistrer</translation>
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
        <translation>Utilitaire de sauvegarde Tallowmere.</translation>
    </message>
    <message>
        <source>Main tab of Tallowmere backup utility.</source>
        <translation>Onglet principal de l&apos;utilitaire de sauvegarde Tallowmere.</translation>
    </message>
    <message>
        <source> Main</source>
        <translation> Principal</translation>
    </message>
    <message>
        <source>Stop or close the Tallowmere application.</source>
        <translation>Arrêter ou fermer l&apos;application Tallowmere.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>To launch the backup process following the current project,
project is done job by job.</source>
        <translation>Pour lancer la sauvegarde selon le projet courant,
le projet est exécuté tâche par tâche.</translation>
    </message>
    <message>
        <source>Project Exec</source>
        <translation>Lancer le projet</translation>
    </message>
    <message>
        <source>To open and load a Tallowmere project.</source>
        <translation>Pour ouvrir et charger un projet Tallowmere.</translation>
    </message>
    <message>
        <source>Project Open</source>
        <translation>Ouvrir un projet</translation>
    </message>
    <message>
        <source>To save the current Tallowmere backup project.</source>
        <translation>Pour enregistrer le projet de sauvegarde Tallowmere courant.</translation>
    </message>
    <message>
        <source>Project Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Change the position of a job in the job list of the current backup project.</source>
        <translation>Change la position d&apos;une tâche dans la liste des tâches du projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>Job Up</source>
        <translation>Monter</translation>
    </message>
    <message>
        <source>To create a new job in the current backup project.</source>
        <translation>Pour créer une nouvelle tâche dans le projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>New Job</source>
        <translation>Nouvelle tâche</translation>
    </message>
    <message>
        <source>Delete a job from the project list.</source>
        <translation>Supprime une tâche de la liste du projet.</translation>
    </message>
    <message>
        <source>Delete Job</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Job Down</source>
        <translation>Descendre</translation>
    </message>
    <message>
        <source>Progress of current backup project. </source>
        <translation>Progression du projet de sauvegarde courant. </translation>
    </message>
    <message>
        <source>To choose the source, &quot;what&quot;, to save. Must be a directory or a volume.</source>
        <translation>Pour choisir la source, &quot;quoi&quot;, à sauvegarder. Doit être un répertoire ou un volume.</translation>
    </message>
    <message>
        <source>What</source>
        <translation>Quoi</translation>
    </message>
    <message>
        <source>To choose the destination, &quot;where&quot;. Must be a directory or a volume.</source>
        <translation>Pour choisir la destination, &quot;où&quot;. Doit être un répertoire ou un volume.</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Où</translation>
    </message>
    <message>
        <source>Name of the current project of backup.</source>
        <translation>Nom du projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>Jobs table of the current project.</source>
        <translation>Tableau des tâches du projet courant.</translation>
    </message>
    <message>
        <source>State of the current running backup.</source>
        <translation>État de la sauvegarde en cours.</translation>
    </message>
    <message>
        <source>To swap the source &quot;what&quot; and the destination &quot;Where&quot;.</source>
        <translation>Pour échanger la source &quot;quoi&quot; et la destination &quot;Où&quot;.</translation>
    </message>
    <message>
        <source>Swap</source>
        <translation>Échanger</translation>
    </message>
    <message>
        <source>Backup options of current Tallowmere project.</source>
        <translation>Options de sauvegarde du projet Tallowmere courant.</translation>
    </message>
    <message>
        <source>Job Options</source>
        <translation>Options de la tâche</translation>
    </message>
    <message>
        <source>To choose criterias to update the destination &quot;Where&quot;.</source>
        <translation>Pour choisir les critères de mise à jour de la destination &quot;Où&quot;.</translation>
    </message>
    <message>
        <source>Update on</source>
        <translation>Mettre à jour selon</translation>
    </message>
    <message>
        <source>Update the &quot;Where&quot; destination if What and Where file sizes are different.
Only available in case of mirror backup.</source>
        <translation>Met à jour la destination &quot;Où&quot; si les tailles des fichiers Quoi et Où diffèrent.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Taille du fichier</translation>
    </message>
    <message>
        <source>Update the &quot;Where&quot; directory if &quot;What&quot; source is more recent.
In Synchro, most recent file will be used to update its symetric.</source>
        <translation>Met à jour le répertoire &quot;Où&quot; si la source &quot;Quoi&quot; est plus récente.
En Synchro, le fichier le plus récent sert à mettre à jour son symétrique.</translation>
    </message>
    <message>
        <source>Modified date</source>
        <translation>Date de modification</translation>
    </message>
    <message>
        <source>Update permissions of the &quot;Where&quot; destination if What and Where files have different permissions.
Only available in case of mirror backup.</source>
        <translation>Met à jour les permissions de la destination &quot;Où&quot; si les fichiers Quoi et Où ont des permissions différentes.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>If difference in second between modification date of &quot;What&quot; source file and modification date of &quot;Where&quot; Destination file is less or equal
to &quot;delta Second&quot;, no update.</source>
        <translation>Si l&apos;écart en secondes entre la date de modification du fichier source &quot;Quoi&quot; et celle du fichier de destination &quot;Où&quot; est inférieur ou égal
au &quot;delta seconde&quot;, pas de mise à jour.</translation>
    </message>
    <message>
        <source>Delta second</source>
        <translation>Delta seconde</translation>
    </message>
    <message>
        <source>Job number.</source>
        <translation>Numéro de la tâche.</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>&quot;What&quot; source.</source>
        <translation>Source &quot;Quoi&quot;.</translation>
    </message>
    <message>
        <source>What :</source>
        <translation>Quoi :</translation>
    </message>
    <message>
        <source>&quot;Where&quot; destination.</source>
        <translation>Destination &quot;Où&quot;.</translation>
    </message>
    <message>
        <source>Where :</source>
        <translation>Où :</translation>
    </message>
    <message>
        <source>To parse the jobs up.</source>
        <translation>Pour parcourir les tâches vers le haut.</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Change of Job (down or up)</source>
        <translation>Changement de tâche (vers le bas ou le haut)</translation>
    </message>
    <message>
        <source>Change Job</source>
        <translation>Autre tâche</translation>
    </message>
    <message>
        <source>To parse the jobs down.</source>
        <translation>Pour parcourir les tâches vers le bas.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Delete files and directories &quot;in excess&quot; in Destination &quot;Where&quot;.
Only available in case of mirror backup.</source>
        <translation>Supprime les fichiers et répertoires &quot;en trop&quot; dans la destination &quot;Où&quot;.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Delete in excess</source>
        <translation>Supprimer l&apos;excédent</translation>
    </message>
    <message>
        <source>Directories that exists only in &quot;Where&quot; destination will be deleted.
Only available in case of mirror backup.</source>
        <translation>Les répertoires qui n&apos;existent que dans la destination &quot;Où&quot; seront supprimés.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Répertoires</translation>
    </message>
    <message>
        <source>Files that exist only in &quot;Where&quot; destination will be deleted.
Only available in case of mirror backup.</source>
        <translation>Les fichiers qui n&apos;existent que dans la destination &quot;Où&quot; seront supprimés.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Files that exist only in &quot;Where&quot; destination will be archived.
Only available in case of mirror backup.</source>
        <translation>Les fichiers qui n&apos;existent que dans la destination &quot;Où&quot; seront archivés.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archiver</translation>
    </message>
    <message>
        <source>Update files and directories in &quot;Where&quot; destination .
Only available in case of mirror backup.</source>
        <translation>Met à jour les fichiers et répertoires de la destination &quot;Où&quot; .
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Update missing</source>
        <translation>Compléter</translation>
    </message>
    <message>
        <source>Update missing files of &quot;where&quot; destination.
Only available in case of mirror backup.</source>
        <translation>Copie les fichiers manquants de la destination &quot;où&quot;.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Update missing directories of &quot;where&quot; destination.
Only available in case of mirror backup.</source>
        <translation>Crée les répertoires manquants de la destination &quot;où&quot;.
Disponible seulement pour une sauvegarde miroir.</translation>
    </message>
    <message>
        <source>Filters table of Tallowmere utility.</source>
        <translation>Tableau des filtres de l&apos;utilitaire Tallowmere.</translation>
    </message>
    <message>
        <source>Job Filters</source>
        <translation>Filtres de la tâche</translation>
    </message>
    <message>
        <source>User list of filters to use in file and dir exclude list.</source>
        <translation>Liste utilisateur des filtres à utiliser dans les listes d&apos;exclusion de fichiers et de répertoires.</translation>
    </message>
    <message>
        <source>User Filter List</source>
        <translation>Liste de filtres utilisateur</translation>
    </message>
    <message>
        <source>List of exclude directories from the current job.</source>
        <translation>Liste des répertoires exclus de la tâche courante.</translation>
    </message>
    <message>
        <source>Exclude Directories</source>
        <translation>Répertoires exclus</translation>
    </message>
    <message>
        <source>List of exclude files from the current job.</source>
        <translation>Liste des fichiers exclus de la tâche courante.</translation>
    </message>
    <message>
        <source>Exclude Files</source>
        <translation>Fichiers exclus</translation>
    </message>
    <message>
        <source>Choose a filter from user list to exclude directories.</source>
        <translation>Choisir un filtre de la liste utilisateur pour exclure des répertoires.</translation>
    </message>
    <message>
        <source>-&gt;</source>
        <translation>-&gt;</translation>
    </message>
    <message>
        <source>Choose a filter from user list to exclude files.</source>
        <translation>Choisir un filtre de la liste utilisateur pour exclure des fichiers.</translation>
    </message>
    <message>
        <source>Delete the selected filters.</source>
        <translation>Supprimer les filtres sélectionnés.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Choose a file name as a filter. This name will become a filter for files.</source>
        <translation>Choisir un nom de fichier comme filtre. Ce nom deviendra un filtre de fichiers.</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Help to create filter.</source>
        <translation>Aide pour créer un filtre.</translation>
    </message>
    <message>
        <source>Help for filter design</source>
        <translation>Aide à la conception des filtres</translation>
    </message>
    <message>
        <source>Filter help</source>
        <translation>Aide des filtres</translation>
    </message>
    <message>
        <source>From edit filter to user list filter.</source>
        <translation>De la zone de saisie vers la liste de filtres utilisateur.</translation>
    </message>
    <message>
        <source>From user list to edit filter.</source>
        <translation>De la liste utilisateur vers la zone de saisie.</translation>
    </message>
    <message>
        <source>&lt;-</source>
        <translation>&lt;-</translation>
    </message>
    <message>
        <source>To edit filter for user list.</source>
        <translation>Pour saisir un filtre pour la liste utilisateur.</translation>
    </message>
    <message>
        <source>Reset the user filter list.</source>
        <translation>Réinitialiser la liste de filtres utilisateur.</translation>
    </message>
    <message>
        <source>Default List</source>
        <translation>Liste par défaut</translation>
    </message>
    <message>
        <source>Filter Edit</source>
        <translation>Saisie du filtre</translation>
    </message>
    <message>
        <source>&quot;Where&quot; source.</source>
        <translation>Source &quot;Où&quot;.</translation>
    </message>
    <message>
        <source>Choose a file name as a filter. This name will become a filter for exclude lists.</source>
        <translation>Choisir un nom de fichier comme filtre. Ce nom deviendra un filtre pour les listes d&apos;exclusion.</translation>
    </message>
    <message>
        <source>Choose a directory name as a filter. This name will become a filter for directories.</source>
        <translation>Choisir un nom de répertoire comme filtre. Ce nom deviendra un filtre de répertoires.</translation>
    </message>
    <message>
        <source>To copy filters from a given job by the spinbox.</source>
        <translation>Pour copier les filtres de la tâche choisie avec le compteur.</translation>
    </message>
    <message>
        <source>Copy Job #</source>
        <translation>Copier la tâche n°</translation>
    </message>
    <message>
        <source>The filters of job number X will replace the current filters.</source>
        <translation>Les filtres de la tâche numéro X remplaceront les filtres courants.</translation>
    </message>
    <message>
        <source>Preferences table.</source>
        <translation>Tableau des préférences.</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Choose the name of your default project.This project will be loaded at the launch of Tallowmere backup utility.</source>
        <translation>Choisissez le nom de votre projet par défaut. Ce projet sera chargé au lancement de l&apos;utilitaire de sauvegarde Tallowmere.</translation>
    </message>
    <message>
        <source>Tallowmere default project :</source>
        <translation>Projet Tallowmere par défaut :</translation>
    </message>
    <message>
        <source>Choose the location of your project files : Bundle or Home.</source>
        <translation>Choisissez l&apos;emplacement de vos fichiers de projet : Bundle ou Personnel.</translation>
    </message>
    <message>
        <source>Location of project files</source>
        <translation>Répertoire des projets</translation>
    </message>
    <message>
        <source>Project files are stored in the Tallowmere.app bundle.</source>
        <translation>Les fichiers de projet sont stockés dans le paquet Tallowmere.app.</translation>
    </message>
    <message>
        <source>in Tallowmere Bundle</source>
        <translation>dans le Bundle Tallowmere</translation>
    </message>
    <message>
        <source>Project files are stored in your home directory.
Tallowmere add a &quot;/tallowmere&quot; directory to your home directory.</source>
        <translation>Les fichiers de projet sont stockés dans votre répertoire personnel.
Tallowmere ajoute un répertoire &quot;/tallowmere&quot; à votre répertoire personnel.</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Personnel</translation>
    </message>
    <message>
        <source>Choose the location of your log files : Bundle or home.</source>
        <translation>Choisissez l&apos;emplacement de vos fichiers journaux : Bundle ou personnel.</translation>
    </message>
    <message>
        <source>Location of log file</source>
        <translation>Répertoire des journaux</translation>
    </message>
    <message>
        <source>Log files are stored in the Tallowmere.app bundle.</source>
        <translation>Les fichiers journaux sont stockés dans le paquet Tallowmere.app.</translation>
    </message>
    <message>
        <source>Log files are stored in your home directory.
Tallowmere add a &quot;/tallowmere/log&quot; directory to your home directory.</source>
        <translation>Les fichiers journaux sont stockés dans votre répertoire personnel.
Tallowmere ajoute un répertoire &quot;/tallowmere/log&quot; à votre répertoire personnel.</translation>
    </message>
    <message>
        <source>To delete old log files.</source>
        <translation>Pour supprimer les anciens fichiers journaux.</translation>
    </message>
    <message>
        <source>Delete log files</source>
        <translation>Effacer journaux</translation>
    </message>
    <message>
        <source>To view a log file in text mode.</source>
        <translation>Pour afficher un fichier journal en mode texte.</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Show the last log at the end of a backup process.</source>
        <translation>Affiche le dernier journal à la fin d&apos;une sauvegarde.</translation>
    </message>
    <message>
        <source>Show log at backup end</source>
        <translation>Afficher le journal à la fin</translation>
    </message>
    <message>
        <source>Backup priority : 6 is the highest priority.</source>
        <translation>Priorité de la sauvegarde : 6 est la priorité la plus haute.</translation>
    </message>
    <message>
        <source>Backup priority</source>
        <translation>Priorité</translation>
    </message>
    <message>
        <source>To view a log file in text mode with Console.app</source>
        <translation>Pour afficher un fichier journal en mode texte avec Console.app</translation>
    </message>
    <message>
        <source>Console.app</source>
        <translation>Console.app</translation>
    </message>
    <message>
        <source>Menu bar of Tallowmere utility.</source>
        <translation>Barre de menus de l&apos;utilitaire Tallowmere.</translation>
    </message>
    <message>
        <source>To manage Tallowmere backup project.</source>
        <translation>Pour gérer le projet de sauvegarde Tallowmere.</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projet</translation>
    </message>
    <message>
        <source>Recent projects.</source>
        <translation>Projets récents.</translation>
    </message>
    <message>
        <source>Recents Projects</source>
        <translation>Projets récents</translation>
    </message>
    <message>
        <source>Recent log files.</source>
        <translation>Fichiers journaux récents.</translation>
    </message>
    <message>
        <source>Recents log file</source>
        <translation>Journaux récents</translation>
    </message>
    <message>
        <source>To manage jobs of the current project of backup.</source>
        <translation>Pour gérer les tâches du projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>Job</source>
        <translation>Tâche</translation>
    </message>
    <message>
        <source>Choose tab of Tallowmere backup utility.</source>
        <translation>Choisir un onglet de l&apos;utilitaire de sauvegarde Tallowmere.</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Onglet</translation>
    </message>
    <message>
        <source>Help.</source>
        <translation>Aide.</translation>
    </message>
    <message>
        <source>&amp;?</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>Choose your language</source>
        <translation>Choisissez votre langue</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>New Project ...</source>
        <translation>Nouveau projet ...</translation>
    </message>
    <message>
        <source>New Project : Start a new project of backup</source>
        <translation>Nouveau projet : commencer un nouveau projet de sauvegarde</translation>
    </message>
    <message>
        <source>Open Project ...</source>
        <translation>Ouvrir un projet ...</translation>
    </message>
    <message>
        <source>Open Project : Open an existant project of backup.</source>
        <translation>Ouvrir un projet : ouvrir un projet de sauvegarde existant.</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>Enregistrer le projet</translation>
    </message>
    <message>
        <source>Save Project : Save current project of backup.</source>
        <translation>Enregistrer le projet : enregistrer le projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>Stop and close the Tallowmere application.</source>
        <translation>Arrêter et fermer l&apos;application Tallowmere.</translation>
    </message>
    <message>
        <source>Exec Project</source>
        <translation>Lancer le projet</translation>
    </message>
    <message>
        <source>New Job ...</source>
        <translation>Nouvelle tâche ...</translation>
    </message>
    <message>
        <source>New Job : To create a new job of backup in the current project.
A project must contain at least one job of backup. </source>
        <translation>Nouvelle tâche : pour créer une nouvelle tâche de sauvegarde dans le projet courant.
Un projet doit contenir au moins une tâche de sauvegarde. </translation>
    </message>
    <message>
        <source>New Job : To create a new job of backup in the current project.
A project must contain at least one job of backup.</source>
        <translation>Nouvelle tâche : pour créer une nouvelle tâche de sauvegarde dans le projet courant.
Un projet doit contenir au moins une tâche de sauvegarde.</translation>
    </message>
    <message>
        <source>Delete Job : Delete the selected job from the current project of backup.</source>
        <translation>Supprimer la tâche : supprimer la tâche sélectionnée du projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>What ...</source>
        <translation>Quoi ...</translation>
    </message>
    <message>
        <source>&quot;What&quot; : Source. What do you want to backup as source ?
Source must be a directory or a volume.</source>
        <translation>&quot;Quoi&quot; : source. Que voulez-vous sauvegarder comme source ?
La source doit être un répertoire ou un volume.</translation>
    </message>
    <message>
        <source>Where ...</source>
        <translation>Où ...</translation>
    </message>
    <message>
        <source>&quot;Where&quot; : Destination. Where do you want to backup &quot;What&quot; that
you choose as source. Must be a directory or a volume.</source>
        <translation>&quot;Où&quot; : destination. Où voulez-vous sauvegarder le &quot;Quoi&quot; que
vous avez choisi comme source ? Doit être un répertoire ou un volume.</translation>
    </message>
    <message>
        <source>Job Up : To change job position in the job list.</source>
        <translation>Monter la tâche : pour changer la position de la tâche dans la liste.</translation>
    </message>
    <message>
        <source>Job Down : To change job position in the job list.</source>
        <translation>Descendre la tâche : pour changer la position de la tâche dans la liste.</translation>
    </message>
    <message>
        <source>Main</source>
        <translation>Principal</translation>
    </message>
    <message>
        <source>Main Tab : To create and save projects of backup. A project is a list of jobs.
Each job is a process of backup with a source (What) and a destination (Where) and options.</source>
        <translation>Onglet principal : pour créer et enregistrer des projets de sauvegarde. Un projet est une liste de tâches.
Chaque tâche est une sauvegarde avec une source (Quoi), une destination (Où) et des options.</translation>
    </message>
    <message>
        <source>To choose filters used to exclude files or directories from the current job.</source>
        <translation>Pour choisir les filtres qui excluent des fichiers ou des répertoires de la tâche courante.</translation>
    </message>
    <message>
        <source>Save Project as ...</source>
        <translation>Enregistrer le projet sous ...</translation>
    </message>
    <message>
        <source>Save Project as : Save current project of backup with a file dialog.</source>
        <translation>Enregistrer le projet sous : enregistrer le projet de sauvegarde courant sous un nom choisi.</translation>
    </message>
    <message>
        <source>Preferences tab.</source>
        <translation>Onglet des préférences.</translation>
    </message>
    <message>
        <source>Mirror Backup</source>
        <translation>Sauvegarde Miroir</translation>
    </message>
    <message>
        <source>Job is a backup mirror.&quot;Where&quot; destination will be updated from &quot; What&quot; source.</source>
        <translation>La tâche est une sauvegarde miroir. La destination &quot;Où&quot; sera mise à jour depuis la source &quot; Quoi&quot;.</translation>
    </message>
    <message>
        <source>Synchro Backup</source>
        <translation>Sauvegarde Synchro</translation>
    </message>
    <message>
        <source>Job is a synchronization.&quot; What&quot; source and &quot;Where&quot; destination will be synchronized.</source>
        <translation>La tâche est une synchronisation. La source &quot; Quoi&quot; et la destination &quot;Où&quot; seront synchronisées.</translation>
    </message>
    <message>
        <source>Clean Where Dir</source>
        <translation>Nettoyage du répertoire Où</translation>
    </message>
    <message>
        <source>To clean the job destination &quot;Where&quot; following filters tab.</source>
        <translation>Pour nettoyer la destination &quot;Où&quot; de la tâche selon l&apos;onglet des filtres.</translation>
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
        <translation>Tout supprimer</translation>
    </message>
    <message>
        <source>To delete all jobs from the current project of backup.</source>
        <translation>Pour supprimer toutes les tâches du projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source> To delete all jobs from the current project of backup.</source>
        <translation> Pour supprimer toutes les tâches du projet de sauvegarde courant.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>About Tallowmere.</source>
        <translation>À propos de Tallowmere.</translation>
    </message>
    <message>
        <source>English language</source>
        <translation>Langue anglaise</translation>
    </message>
    <message>
        <source>French language</source>
        <translation>Langue française</translation>
    </message>
    <message>
        <source>To set options of current job.</source>
        <translation>Pour régler les options de la tâche courante.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Swap all</source>
        <translation>Tout échanger</translation>
    </message>
    <message>
        <source>Swap source &quot;What&quot; and destination &quot;Where&quot; of all Mirror, Synchro and Move jobs of the current project.</source>
        <translation>Échanger la source &quot;Quoi&quot; et la destination &quot;Où&quot; de toutes les tâches Miroir, Synchro et Transfert du projet courant.</translation>
    </message>
    <message>
        <source>Swap current</source>
        <translation>Échanger la courante</translation>
    </message>
    <message>
        <source>To swap source &quot;What&quot; and destination &quot;Where&quot; of the current job for Mirror, Synchro and Move options.</source>
        <translation>Pour échanger la source &quot;Quoi&quot; et la destination &quot;Où&quot; de la tâche courante, pour les options Miroir, Synchro et Transfert.</translation>
    </message>
    <message>
        <source>Move job</source>
        <translation>Tâche Transfert</translation>
    </message>
    <message>
        <source>Move : move files from What dir to Where dir.</source>
        <translation>Transfert : déplace les fichiers du répertoire Quoi vers le répertoire Où.</translation>
    </message>
    <message>
        <source>Czech language</source>
        <translation>Langue tchèque</translation>
    </message>
</context>
<context>
    <name>XmlFile</name>
    <message>
        <source>Line %1 of the text to be written would not read back:
%2
A name or a filter probably holds a character that the file cannot keep. The previous file is kept.</source>
        <translation>La ligne %1 du texte à écrire ne pourrait pas être relue&#xa0;:
%2
Un nom ou un filtre contient sans doute un caractère que le fichier ne peut pas conserver. Le fichier précédent est conservé.</translation>
    </message>
    <message>
        <source>Elements are nested more than %1 levels deep.</source>
        <translation>Les éléments sont imbriqués sur plus de %1 niveaux.</translation>
    </message>
</context>
</TS>
