/*
 * Builds a single HTML page showing how each activity played, and writes it to disk as UTF-8. The
 * entries are passed over three times: to count badges for the filter buttons, to gather the lists
 * of problems and of ignored clicks, and to lay out one card per activity under its group heading.
 * An entry's position in the vector ties a list item to its card, so every pass must use the same
 * vector in the same order. Styles and script are embedded in the page, while pictures are
 * referred to in an "imagens" folder beside it.
 */
#include "contactsheet.h"

#include <QFile>

#include <map>

namespace lancador {

namespace {

// The class names here are shared with the markup built below, with the script and with what
// badgeClass returns, so a rename has to reach all of them. With clicks a card holds three
// pictures: 122 pixels each with borders plus two gaps of 4 make 374, which fits the 376 of the
// wider card.
const char* const Style = R"css(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 0; background: #f4f4f0;
       color: #222; }
header { position: sticky; top: 0; background: #fff; border-bottom: 1px solid #ccc; padding: 10px 20px;
         z-index: 1; }
h1 { font-size: 22px; margin: 0 0 4px; }
header p { margin: 0 0 8px; color: #555; font-size: 14px; }
nav button { font: inherit; font-size: 14px; border: 1px solid #999; background: #fff; border-radius: 14px;
             padding: 3px 12px; margin: 0 6px 0 0; cursor: pointer; }
nav button.ativo { background: #333; color: #fff; border-color: #333; }
main { padding: 0 20px 20px; }
h2 { font-size: 18px; margin: 18px 0 8px; }
.folha { display: flex; flex-wrap: wrap; gap: 10px; }
.atividade { background: #fff; border: 1px solid #ccc; border-radius: 6px; padding: 8px; width: 264px; margin: 0;
             font-size: 13px; }
body.cliques .atividade { width: 376px; }
body.cliques .fotos img, body.cliques .fotos .vazio { width: 120px; height: 90px; }
.atividade:target { outline: 3px solid #c62828; }
.fotos { display: flex; gap: 4px; }
.fotos img, .fotos .vazio { width: 130px; height: 98px; object-fit: contain; background: #ddd;
                            border: 1px solid #bbb; }
.fotos .vazio { display: flex; align-items: center; justify-content: center; color: #777; font-size: 12px; }
figcaption { margin-top: 6px; }
.titulo { font-weight: bold; display: block; margin: 4px 0 2px; }
.arquivo { color: #555; word-break: break-all; display: block; }
.selo { display: inline-block; border-radius: 10px; padding: 1px 8px; font-size: 12px; font-weight: bold;
        color: #fff; }
.selo.toca { background: #2e7d32; } .selo.branco { background: #9e9e9e; } .selo.erro { background: #c62828; }
.selo.falta { background: #ef6c00; } .selo.bloqueado { background: #6a1b9a; }
.muda { color: #555; font-size: 12px; margin-left: 6px; }
.marca { display: inline-block; border: 1px solid #6d4c41; color: #6d4c41; border-radius: 4px; padding: 0 5px;
         font-size: 11px; margin-top: 2px; }
ul.notas { margin: 4px 0 0; padding-left: 18px; color: #444; font-size: 12px; word-break: break-word; }
.alvos { display: block; color: #333; font-size: 12px; margin-top: 2px; }
.alvos.nada { color: #8d6e00; }
details.lista { background: #fff; border: 1px solid #ccc; border-radius: 6px; padding: 6px 12px; margin: 14px 0 0; }
details.lista summary { font-size: 16px; font-weight: bold; cursor: pointer; }
details.lista.problemas { border-color: #c62828; }
details.lista ol { margin: 6px 0 4px; padding-left: 24px; font-size: 13px; }
details.lista li { margin: 4px 0; }
details.lista li .arquivo { display: inline; }
.escondido { display: none !important; }
)css";

// The filter buttons show the activities of one badge, or all; a group with none left to show goes.
const char* const Script = R"js(
document.querySelectorAll("nav button").forEach((button) => {
    button.addEventListener("click", () => {
        const badge = button.dataset.selo;
        document.querySelectorAll("nav button").forEach((b) => b.classList.toggle("ativo", b === button));
        document.querySelectorAll(".atividade").forEach((card) => {
            card.classList.toggle("escondido", badge !== "todos" && card.dataset.selo !== badge);
        });
        document.querySelectorAll("section.grupo").forEach((group) => {
            group.classList.toggle("escondido", !group.querySelector(".atividade:not(.escondido)"));
        });
    });
});
)js";

// Double quotes are escaped too, so the result can stand inside a double-quoted attribute as well
// as between tags. Single quotes are left as they are, so attributes built here must keep to
// double quotes.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// An activity without a picture gets a box of the same size, which keeps the cards aligned. Both
// values go into one arg call, so a file name containing "%2" is not taken for a placeholder.
QString picture(const QString& file, const QString& alt) {
    if (file.isEmpty())
        return QStringLiteral("<span class=\"vazio\">sem imagem</span>");
    return QStringLiteral("<img src=\"imagens/%1\" alt=\"%2\">").arg(escaped(file), escaped(alt));
}

// The link in a list and the id of a card both come from here. Index 0 gives "atividade-1".
QString anchorOf(std::size_t index) {
    return QStringLiteral("atividade-%1").arg(index + 1);
}

// An activity as the lists at the top name it: its title (a link to its card), code and file.
QString named(const PlayEntry& entry, std::size_t index) {
    // Each piece is filled in before it is joined to the rest, so a percent sign in a title or
    // path never meets a later arg call. The code and the projector mark are left out when the
    // entry has none.
    QString html = QStringLiteral("<a href=\"#%1\">%2</a>").arg(anchorOf(index), escaped(entry.title));
    if (!entry.code.isEmpty())
        html += QStringLiteral(" · código %1").arg(escaped(entry.code));
    html += QStringLiteral(" · <span class=\"arquivo\">%1</span>").arg(escaped(entry.shownPath));
    if (entry.projector)
        html += QStringLiteral(" <span class=\"marca\">%1</span>").arg(escaped(projectorMark()));
    return html;
}

// Without details nothing is returned, not even an empty list element.
QString notes(const QStringList& details) {
    if (details.isEmpty())
        return {};
    QString html = QStringLiteral("<ul class=\"notas\">");
    for (const QString& detail : details)
        html += QStringLiteral("<li>%1</li>").arg(escaped(detail));
    return html + QStringLiteral("</ul>");
}

// The badge is tested first, so an activity with a problem is never also reported as ignoring its
// clicks. An entry without play data gives false, which lets callers dereference play once this is
// true.
bool ignoredItsClicks(const PlayEntry& entry) {
    return entry.badge == Badge::Plays && entry.play && entry.play->ignoredClicks();
}

// Every problem, each naming its activity, its file and what went wrong (after which click), and
// then the activities whose clicks all left the picture as it was, apart from the problems.
QString listsAtTheTop(const std::vector<PlayEntry>& entries) {
    // The items are collected apart from the page because each summary shows its count before
    // them, and the count is known only after the loop.
    QString problems;
    QString ignoring;
    int problemCount = 0;
    int ignoringCount = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PlayEntry& entry = entries[i];
        // An entry lands in one list at most: any badge but Plays makes it a problem, and only the
        // others are asked about their clicks.
        if (entry.badge != Badge::Plays) {
            ++problemCount;
            problems += QStringLiteral("<li>%1 <span class=\"selo %2\">%3</span>%4</li>\n")
                            .arg(named(entry, i), badgeClass(entry.badge), escaped(badgeText(entry.badge)),
                                 notes(entry.details));
        } else if (ignoredItsClicks(entry)) {
            ++ignoringCount;
            ignoring +=
                QStringLiteral("<li>%1: %2</li>\n").arg(named(entry, i), escaped(clickCountText(*entry.play)));
        }
    }
    QString html;
    // The problem block is written in either case, so a run without problems says so. The list of
    // ignored clicks appears only when it has items.
    if (problemCount > 0)
        html +=
            QStringLiteral("<details class=\"lista problemas\" open>\n<summary>Problemas (%1)</summary>\n<ol>\n%2"
                           "</ol>\n</details>\n")
                .arg(QString::number(problemCount), problems);
    else
        html += QStringLiteral("<details class=\"lista\" open><summary>Nenhum problema</summary></details>\n");
    if (ignoringCount > 0)
        html += QStringLiteral("<details class=\"lista ignorados\" open>\n<summary>Não responderam aos cliques "
                               "(%1): a imagem ficou como estava depois de cada clique; não é problema numa "
                               "aula que só toca</summary>\n<ol>\n%2</ol>\n</details>\n")
                    .arg(QString::number(ignoringCount), ignoring);
    return html;
}

} // namespace

// Gives false when the file cannot be opened or takes fewer bytes than the page has. An existing
// file is overwritten; a missing folder is not created.
bool writeContactSheet(const QString& path, const std::vector<PlayEntry>& entries, const SheetFacts& facts) {
    // A badge that no entry has is absent here, and reading it for its button below creates it
    // with a count of 0.
    std::map<Badge, int> perBadge;
    for (const PlayEntry& entry : entries)
        ++perBadge[entry.badge];

    QString html;
    // The body class switches the style sheet to wider cards with smaller pictures, which makes
    // room for the third one.
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>Como tocam os filmes da coleção</title>\n<style>%1</style>\n</head>\n<body%2>\n")
            .arg(QString::fromUtf8(Style), facts.clicks ? QStringLiteral(" class=\"cliques\"") : QString());
    html += QStringLiteral("<header>\n<h1>Como tocam os filmes da coleção</h1>\n");
    html += QStringLiteral("<p>%1 · %2 atividades · %3 filmes tocados por %4 s cada (arquivos iguais uma vez)%5, "
                           "em %6</p>\n")
                // One call for all: a folder named with a "%2" in it stays as it is.
                .arg(escaped(facts.collection), QString::number(entries.size()),
                     QString::number(facts.moviesPlayed), QString::number(facts.seconds),
                     facts.clicks ? QStringLiteral(" e clicados onde o ponteiro vira mãozinha, até 12 alvos cada")
                                  : QStringLiteral(", sem cliques"),
                     escaped(facts.elapsed));
    html += QStringLiteral("<nav>\n<button class=\"ativo\" data-selo=\"todos\">todas (%1)</button>\n")
                .arg(entries.size());
    // The script compares a button's data-selo with that of the cards, so both must come from
    // badgeClass. A badge left out of this list gets no button, and its cards then show only under
    // "todas".
    for (const Badge badge :
         {Badge::Plays, Badge::White, Badge::EngineError, Badge::MissingPart, Badge::BlockedAddress})
        html += QStringLiteral("<button data-selo=\"%1\">%2 (%3)</button>\n")
                    .arg(badgeClass(badge), badgeText(badge))
                    .arg(perBadge[badge]);
    html += QStringLiteral("</nav>\n</header>\n<main>\n");
    html += listsAtTheTop(entries);

    QString group;
    bool open = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PlayEntry& entry = entries[i];
        // A section lasts as long as the group stays the same from one entry to the next, so
        // entries of a group must be adjacent: groups A, A, B give two sections, but A, B, A give
        // three, with A's heading repeated. The open flag makes the first entry start a section
        // even when its group is an empty string, which would equal the initial value.
        if (!open || entry.group != group) {
            if (open)
                html += QStringLiteral("</div>\n</section>\n");
            group = entry.group;
            open = true;
            html += QStringLiteral("<section class=\"grupo\">\n<h2>%1</h2>\n<div class=\"folha\">\n")
                        .arg(escaped(group));
        }
        // May be null. The card is still written, with placeholders for its pictures and without
        // the movement and click notes.
        const MoviePlay* play = entry.play;
        QString pictures =
            picture(play ? play->firstPicture : QString(), QStringLiteral("primeira imagem")) +
            picture(play ? play->laterPicture : QString(), QStringLiteral("depois de %1 s").arg(facts.seconds));
        // The third box tells three cases apart: a picture when there were targets to click, "nada
        // a clicar" when the movie played but offered none, and the plain placeholder when it did
        // not play or has no play data.
        if (facts.clicks) {
            if (play && play->targets > 0)
                pictures += picture(play->afterClicksPicture, QStringLiteral("depois dos cliques"));
            else if (play && play->outcome == u"played")
                pictures += QStringLiteral("<span class=\"vazio\">nada a clicar</span>");
            else
                pictures += picture(QString(), QString());
        }
        // The pictures are finished markup and go in unescaped. Filling all three places in one
        // call keeps a percent sign in a file name from being replaced.
        html += QStringLiteral(
                    "<figure class=\"atividade\" id=\"%1\" data-selo=\"%2\">\n<div class=\"fotos\">%3</div>\n")
                    .arg(anchorOf(i), badgeClass(entry.badge), pictures);
        html += QStringLiteral("<figcaption><span class=\"selo %1\">%2</span>")
                    .arg(badgeClass(entry.badge), escaped(badgeText(entry.badge)));
        // Whether the picture moved is stated only for a movie that played; for any other outcome
        // "parado" would mislead.
        if (play && play->outcome == u"played")
            html += play->changed ? QStringLiteral("<span class=\"muda\">muda</span>")
                                  : QStringLiteral("<span class=\"muda\">parado</span>");
        html += QStringLiteral("<span class=\"titulo\">%1</span>").arg(escaped(entry.title));
        if (!entry.code.isEmpty())
            html += QStringLiteral("código %1 · ").arg(escaped(entry.code));
        html += QStringLiteral("<span class=\"arquivo\">%1</span>").arg(escaped(entry.shownPath));
        if (entry.projector)
            html += QStringLiteral("<span class=\"marca\">%1</span>").arg(escaped(projectorMark()));
        // The count is shown for every activity with targets, whatever its badge. The remark about
        // ignored clicks is added under the same test that put the activity in the list at the
        // top, so the two agree.
        if (facts.clicks && play && play->targets > 0)
            html += ignoredItsClicks(entry)
                        ? QStringLiteral("<span class=\"alvos nada\">%1 · %2</span>")
                              .arg(escaped(clickCountText(*play)), escaped(ignoredClicksText()))
                        : QStringLiteral("<span class=\"alvos\">%1</span>").arg(escaped(clickCountText(*play)));
        html += notes(entry.details);
        html += QStringLiteral("</figcaption>\n</figure>\n");
    }
    // The loop closes a section only when the next one starts, so the last is closed here. With no
    // entries none was opened.
    if (open)
        html += QStringLiteral("</div>\n</section>\n");
    // The script stands after the cards because it looks up buttons as soon as it runs, and they
    // must already be in the page.
    html += QStringLiteral("</main>\n<script>%1</script>\n</body>\n</html>\n").arg(QString::fromUtf8(Script));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The size is compared in bytes after encoding, since an accented letter takes more than one
    // byte in UTF-8. A failed write returns -1, which never equals the size.
    const QByteArray bytes = html.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace lancador
