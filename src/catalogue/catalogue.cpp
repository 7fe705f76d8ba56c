#include "catalogue/catalogue.h"

#include "catalogue/dataset.h"
#include "core/collection.h"
#include "core/pathresolver.h"

#include <QFileInfo>

namespace lancador {

QString catalogueFileName(const CollectionFolders& folders) {
    const QString written = folders.configDir + collection::catalogueFile();
    if (QFileInfo(written).isFile())
        return written;
    const PathResolver::Result resolved = PathResolver(folders.baseDir).resolve(written);
    return resolved.found() ? resolved.localPath : written;
}

QString catalogueFilterText(ActivityKind kind, FilterBuilder builder, const QString& currentSerie,
                            const QString& currentDiscipline) {
    const bool lessons = kind == ActivityKind::Lessons;
    QString text = QStringLiteral("serie='") + currentSerie + QStringLiteral("'");
    if (currentDiscipline == collection::combinedDiscipline().stored) {
        // One test per catalogue value the combined tile lists ("Geografia", "História").
        const QStringList& values = collection::combinedDiscipline().catalogueValues;
        text += QStringLiteral(" and (disciplina=") + QStringLiteral("'") + values[0] + QStringLiteral("'") +
                QStringLiteral(" or disciplina=") + QStringLiteral("'") + values[1] + QStringLiteral("'") +
                (lessons ? QStringLiteral(") and tipo=") : QStringLiteral(") and tipo<>"));
    } else {
        text += builder == FilterBuilder::FormCreate ? QStringLiteral(" and disciplina=")
                                                     : QStringLiteral("and disciplina=");
        text += QStringLiteral("'") + currentDiscipline + QStringLiteral("'") +
                (lessons ? QStringLiteral(" and tipo=") : QStringLiteral(" and tipo<>"));
    }
    return text + QStringLiteral("'") + collection::lessonKind() + QStringLiteral("'");
}

std::optional<QString> runCatalogueQuery(DataSet& dataSet, const CatalogueQuery& query) {
    dataSet.close();
    dataSet.setFileName(catalogueFileName(query.folders));
    if (!dataSet.open())
        return dataSet.errorString();
    dataSet.setFiltered(false);
    // The plain form is set first and replaced for the combined discipline, as the list does it.
    dataSet.setFilter(catalogueFilterText(query.kind, query.builder, query.currentSerie, QString()));
    dataSet.setFilter(catalogueFilterText(query.kind, query.builder, query.currentSerie, query.currentDiscipline));
    if (!dataSet.setFiltered(true))
        return dataSet.errorString();
    dataSet.first();
    return std::nullopt;
}

std::optional<QString> runCatalogueSearch(DataSet& dataSet, const QString& text) {
    if (isIntegerText(text) && dataSet.locate(QStringLiteral("cod_web"), text) != DataSet::LocateResult::Failed)
        return std::nullopt;
    if (dataSet.locate(QStringLiteral("descricao"), text) == DataSet::LocateResult::Failed)
        return dataSet.errorString();
    return std::nullopt;
}

bool isIntegerText(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    const QStringView rest = text.mid(at);
    if (rest.isEmpty())
        return false;

    qsizetype hexStart = -1;
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X'))
        hexStart = 1;
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        hexStart = 2;
    if (hexStart > 0) {
        const QStringView digits = rest.mid(hexStart);
        if (digits.isEmpty())
            return false;
        qsizetype significant = 0;
        bool leading = true;
        for (const QChar c : digits) {
            const char16_t u = c.unicode();
            const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
            if (!hex)
                return false;
            if (leading && u == u'0')
                continue;
            leading = false;
            ++significant;
        }
        return significant <= 8;
    }

    // Decimal: digits only, the magnitude within the signed 32-bit range.
    const qint64 limit = negative ? qint64(2147483648) : qint64(2147483647);
    qint64 value = 0;
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return false;
        value = value * 10 + (u - u'0');
        if (value > limit)
            return false;
    }
    return true;
}

} // namespace lancador
