/*
 * Turns a path written by the collection into an entry under its root, in two stages. relativePart
 * works on text alone: it strips the root, folds "." and ".." and refuses what climbs out. resolve
 * then walks the remaining components on disk, one folder at a time, and finally checks the
 * link-resolved result against the canonical root, since text cannot show where a link leads.
 */
#include "core/pathresolver.h"

#include "format/projector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace lancador {

namespace {

QString withForwardSlashes(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// The root without its trailing separator; the file-system root becomes empty, so that "/" +
// a relative part names the right thing either way.
QString rootPrefix(const QString& root) {
    QString prefix = withForwardSlashes(root);
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    return prefix;
}

bool startsWithDriveLetter(const QString& path) {
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

// The separator belongs to the test so that "/dados/col2" does not count as inside "/dados/col".
// The root "/" needs its own case, because appending a separator to it would give "//".
bool isInside(const QString& canonicalPath, const QString& canonicalRoot) {
    if (canonicalRoot == QLatin1String("/"))
        return canonicalPath.startsWith(QLatin1Char('/'));
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

// m_canonicalRoot is computed from m_root, so m_root must stay declared first. It is empty when
// the root does not exist at this moment, and resolve then finds nothing.
PathResolver::PathResolver(QString root)
    : m_root(rootPrefix(root))
    , m_canonicalRoot(QFileInfo(m_root.isEmpty() ? QStringLiteral("/") : m_root).canonicalFilePath()) {}

QString PathResolver::relativePart(const QString& path, bool* ok) const {
    *ok = false;
    const QString p = withForwardSlashes(path);
    QString rest;
    // With root "/dados/col", "/dados/col/a.swf" leaves "/a.swf". The comparison minds letter
    // case, unlike the walk in resolve.
    if (p == m_root || p.startsWith(m_root + QLatin1Char('/')))
        rest = p.mid(m_root.size());
    else if (path.startsWith(QLatin1Char('\\')) && !path.startsWith(QLatin1String("\\\\")))
        rest = p; // the catalogue writes its paths from the collection root: "\atividades\a1.swf"
    else if (p.startsWith(QLatin1Char('/')) || startsWithDriveLetter(p))
        return {};
    else
        rest = p;

    QStringList parts;
    for (const QString& component : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        // "a/../b" gives "b", while "../b" has nothing to remove and returns with ok still false.
        if (component == QLatin1String("..")) {
            if (parts.isEmpty())
                return {};
            parts.removeLast();
            continue;
        }
        parts.append(component);
    }
    *ok = true;
    return parts.join(QLatin1Char('/'));
}

PathResolver::Result PathResolver::resolve(const QString& path) const {
    bool ok = false;
    const QString relative = relativePart(path, &ok);
    if (!ok || m_canonicalRoot.isEmpty())
        return {ok ? Match::Missing : Match::Outside, {}};

    QString current = m_root.isEmpty() ? QStringLiteral("/") : m_root;
    bool otherCase = false;
    for (const QString& component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString base = current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/');
        const QString exact = base + component;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        // Collections copied from Windows media keep the letter case of the media, which the
        // catalogue does not always follow. Entries come sorted so the choice is stable.
        const QStringList entries = QDir(current).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QString matched;
        // Where several names differ only in case, the first in name order wins.
        for (const QString& entry : entries) {
            if (entry.compare(component, Qt::CaseInsensitive) == 0) {
                matched = entry;
                break;
            }
        }
        if (matched.isEmpty())
            return {Match::Missing, {}};
        current = base + matched;
        otherCase = true;
    }

    const QString canonical = QFileInfo(current).canonicalFilePath();
    // A dangling link ends here: exists() denies it, but the listing can still name it.
    if (canonical.isEmpty())
        return {Match::Missing, {}};
    if (!isInside(canonical, m_canonicalRoot))
        return {Match::Outside, {}};
    return {otherCase ? Match::OtherCase : Match::Exact, current};
}

bool looksLikeFlashMovie(const QString& localPath) {
    const swf::MovieLocation movie = swf::movieLocationOfFile(localPath);
    return movie.found() && movie.length <= maxMovieFileBytes;
}

} // namespace lancador
