<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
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
</TS>
