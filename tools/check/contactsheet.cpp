#include "contactsheet.h"

#include <QFile>

#include <map>

namespace lancador {

namespace {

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

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString picture(const QString& file, const QString& alt) {
    if (file.isEmpty())
        return QStringLiteral("<span class=\"vazio\">sem imagem</span>");
    return QStringLiteral("<img src=\"imagens/%1\" alt=\"%2\">").arg(escaped(file), escaped(alt));
}

} // namespace

bool writeContactSheet(const QString& path, const std::vector<PlayEntry>& entries, const SheetFacts& facts) {
    std::map<Badge, int> perBadge;
    for (const PlayEntry& entry : entries)
        ++perBadge[entry.badge];

    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<title>Como tocam os filmes da coleção</title>\n<style>%1</style>\n</head>\n<body>\n")
                .arg(QString::fromUtf8(Style));
    html += QStringLiteral("<header>\n<h1>Como tocam os filmes da coleção</h1>\n");
    html += QStringLiteral("<p>%1 · %2 atividades · %3 filmes tocados por %4 s cada (arquivos iguais uma vez), "
                           "em %5</p>\n")
                // One call for all: a folder named with a "%2" in it stays as it is.
                .arg(escaped(facts.collection), QString::number(entries.size()),
                     QString::number(facts.moviesPlayed), QString::number(facts.seconds), escaped(facts.elapsed));
    html += QStringLiteral("<nav>\n<button class=\"ativo\" data-selo=\"todos\">todas (%1)</button>\n")
                .arg(entries.size());
    for (const Badge badge :
         {Badge::Plays, Badge::White, Badge::EngineError, Badge::MissingPart, Badge::BlockedAddress})
        html += QStringLiteral("<button data-selo=\"%1\">%2 (%3)</button>\n")
                    .arg(badgeClass(badge), badgeText(badge))
                    .arg(perBadge[badge]);
    html += QStringLiteral("</nav>\n</header>\n<main>\n");

    QString group;
    bool open = false;
    for (const PlayEntry& entry : entries) {
        if (!open || entry.group != group) {
            if (open)
                html += QStringLiteral("</div>\n</section>\n");
            group = entry.group;
            open = true;
            html += QStringLiteral("<section class=\"grupo\">\n<h2>%1</h2>\n<div class=\"folha\">\n")
                        .arg(escaped(group));
        }
        const MoviePlay* play = entry.play;
        html += QStringLiteral("<figure class=\"atividade\" data-selo=\"%1\">\n<div class=\"fotos\">%2%3</div>\n")
                    .arg(badgeClass(entry.badge),
                         picture(play ? play->firstPicture : QString(), QStringLiteral("primeira imagem")),
                         picture(play ? play->laterPicture : QString(),
                                 QStringLiteral("depois de %1 s").arg(facts.seconds)));
        html += QStringLiteral("<figcaption><span class=\"selo %1\">%2</span>")
                    .arg(badgeClass(entry.badge), escaped(badgeText(entry.badge)));
        if (play && play->outcome == u"played")
            html += play->changed ? QStringLiteral("<span class=\"muda\">muda</span>")
                                  : QStringLiteral("<span class=\"muda\">parado</span>");
        html += QStringLiteral("<span class=\"titulo\">%1</span>").arg(escaped(entry.title));
        if (!entry.code.isEmpty())
            html += QStringLiteral("código %1 · ").arg(escaped(entry.code));
        html += QStringLiteral("<span class=\"arquivo\">%1</span>").arg(escaped(entry.shownPath));
        if (entry.projector)
            html += QStringLiteral("<span class=\"marca\">%1</span>").arg(escaped(projectorMark()));
        if (!entry.details.isEmpty()) {
            html += QStringLiteral("<ul class=\"notas\">");
            for (const QString& detail : entry.details)
                html += QStringLiteral("<li>%1</li>").arg(escaped(detail));
            html += QStringLiteral("</ul>");
        }
        html += QStringLiteral("</figcaption>\n</figure>\n");
    }
    if (open)
        html += QStringLiteral("</div>\n</section>\n");
    html += QStringLiteral("</main>\n<script>%1</script>\n</body>\n</html>\n").arg(QString::fromUtf8(Script));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = html.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace lancador
