#include "TovelCore/Vault/StarterVault.h"

namespace StarterVault {

namespace {

QString withFrontmatter(const QString &frontmatter, const QString &body)
{
    return QStringLiteral("---\n") + frontmatter + QStringLiteral("\n---\n") + body;
}

} // namespace

QList<Note> notes(Device device)
{
    const bool mac = device == Device::mac;

    const QString startHere = withFrontmatter(
        QStringLiteral("tags: [guide]"),
        QStringLiteral(
            "Welcome. This vault is simply a folder of plain Markdown files on your own disk. Any text "
            "editor can read them, today or years from now, and nothing is locked away.\n"
            "\n"
            "Three things worth trying, in order:\n"
            "\n"
            "- [[Linking Notes]] - how notes point at each other\n"
            "- [[Daily Notes]] - a page for every day\n"
            "- [[Tags and Properties]] - labels and fields that stay in the file\n"
            "\n"
            "Edit these notes, delete them, and make the vault your own. #guide"));

    const QString graphParagraph = mac
        ? QStringLiteral("With this note selected, open the graph (Ctrl-Alt-G). Notes that link here and notes "
                         "linked from here sit in separate zones, so their positions show the relationship, and "
                         "they stay put while you work.")
        : QStringLiteral("Scroll to the foot of a note in Read to see what links to it. Renaming a note rewrites "
                         "the links to it in every note, on the desktop and on the phone alike.");
    const QString linking = withFrontmatter(
        QStringLiteral("tags: [guide]"),
        QStringLiteral("Two square brackets around a title link to another note, like this one back to [[Start Here]].\n"
                       "\n"
                       "Start typing inside the brackets and Tovel suggests the notes you already have. If the note "
                       "doesn't exist yet, you can create it straight from its link.\n"
                       "\n")
            + graphParagraph
            + QStringLiteral("\n"
                             "\n"
                             "See also: [[Daily Notes]] #guide"));

    const QString dailySentence = mac ? QStringLiteral("Press Ctrl+Shift+D for today's note.")
                                      : QStringLiteral("Today's note is at the top of the Today tab, and what you capture there lands in it.");
    const QString daily = withFrontmatter(
        QStringLiteral("tags: [guide]"),
        dailySentence
            + QStringLiteral(" It is named by its date and is an ordinary note, so link out of it freely: to "
                             "[[Start Here]], to [[Linking Notes]], or to whatever you are working on.\n"
                             "\n"
                             "One note per day, with links pointing outward, is a calm way to keep a record. "
                             "There are no folders to maintain. #guide"));

    const QString checkboxPlace = mac ? QStringLiteral("above") : QStringLiteral("in the properties under the title");
    const QString tags = withFrontmatter(
        QStringLiteral("status: example\ntags: [guide, reference]\nreviewed: false"),
        QStringLiteral("The block at the top of this file is frontmatter: plain YAML that Tovel shows as editable "
                       "properties. Tick the `reviewed` checkbox ")
            + checkboxPlace
            + QStringLiteral(" and watch the file on disk change to match.\n"
                             "\n"
                             "Inline #tags work anywhere in the text. Both tags and properties are optional: use them "
                             "when they help, and ignore them when they don't.\n"
                             "\n"
                             "Back to [[Start Here]]."));

    return {
        {QStringLiteral("Start Here"), startHere},
        {QStringLiteral("Linking Notes"), linking},
        {QStringLiteral("Daily Notes"), daily},
        {QStringLiteral("Tags and Properties"), tags},
    };
}

QString board(Device device)
{
    const QString sentence = device == Device::mac
        ? QStringLiteral("Double-click empty space for a new card. Drag from a card's edge to connect it to another one.")
        : QStringLiteral("Tap + for a new card. Tap a card, then drag one of its dots to another card to connect them.");
    return QStringLiteral(
               "{\n"
               "  \"nodes\": [\n"
               "    {\"id\": \"b1a7c2d4e5f60718\", \"type\": \"group\", \"x\": -60, \"y\": -80, \"width\": 900, \"height\": 520,\n"
               "     \"label\": \"How this board works\"},\n"
               "    {\"id\": \"c3d4e5f607182930\", \"type\": \"text\", \"x\": 0, \"y\": 0, \"width\": 300, \"height\": 160,\n"
               "     \"color\": \"4\", \"text\": \"# Drag me\\n\\n")
        + sentence
        + QStringLiteral(
               "\"},\n"
               "    {\"id\": \"d4e5f60718293041\", \"type\": \"file\", \"x\": 400, \"y\": 0, \"width\": 320, \"height\": 200,\n"
               "     \"file\": \"Start Here.md\"},\n"
               "    {\"id\": \"e5f6071829304152\", \"type\": \"file\", \"x\": 400, \"y\": 250, \"width\": 320, \"height\": 160,\n"
               "     \"file\": \"Linking Notes.md\"},\n"
               "    {\"id\": \"f607182930415263\", \"type\": \"link\", \"x\": 0, \"y\": 250, \"width\": 300, \"height\": 140,\n"
               "     \"color\": \"6\", \"url\": \"https://jsoncanvas.org\"}\n"
               "  ],\n"
               "  \"edges\": [\n"
               "    {\"id\": \"0718293041526374\", \"fromNode\": \"c3d4e5f607182930\", \"fromSide\": \"right\",\n"
               "     \"toNode\": \"d4e5f60718293041\", \"toSide\": \"left\", \"toEnd\": \"arrow\", \"label\": \"click through\"},\n"
               "    {\"id\": \"1829304152637485\", \"fromNode\": \"d4e5f60718293041\",\n"
               "     \"toNode\": \"e5f6071829304152\", \"toEnd\": \"arrow\"},\n"
               "    {\"id\": \"2930415263748596\", \"fromNode\": \"f607182930415263\", \"fromSide\": \"top\",\n"
               "     \"toNode\": \"c3d4e5f607182930\", \"toSide\": \"bottom\", \"toEnd\": \"none\", \"label\": \"the format\"}\n"
               "  ]\n"
               "}\n");
}

QStringList linkTargets(const QString &text)
{
    QStringList targets;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QStringLiteral("[["), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QStringLiteral("]]"), open + 2);
        if (close < 0)
            break;
        targets.append(text.mid(open + 2, close - open - 2));
        from = close + 2;
    }
    return targets;
}

} // namespace StarterVault
