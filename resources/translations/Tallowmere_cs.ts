<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ" sourcelanguage="en">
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
</TS>
