#include "moviecheck.h"

#include "core/pathresolver.h"
#include "core/playedfile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lancador {

namespace {

// How often the progress is told while movies are read.
constexpr std::chrono::milliseconds kProgressInterval(100);

// What reading one file found, and how many of its bytes are the movie's.
struct ScannedFile {
    MovieScan scan;
    qint64 movieBytes = 0;
};

constexpr qint64 MiB = 1024 * 1024;

// Reads the movie a file holds as the launcher's player gets it: a movie file whole, a projector's
// movie alone (the player part of the program file is never read). The launcher takes a movie larger
// than maxMovieFileBytes for a missing one and hands it to no player: it is told as a movie the
// player cannot read, without reading it.
ScannedFile scanWithinLimit(const QString& localPath) {
    ScannedFile read;
    swf::MovieLocation movie;
    QString error;
    const std::unique_ptr<QIODevice> file = openAsPlayed(localPath, &movie, &error);
    if (!file) {
        read.scan.problem = QStringLiteral("não foi possível abrir o arquivo: %1").arg(error);
        return read;
    }
    const qint64 size = file->size();
    if (size > maxMovieFileBytes) {
        read.scan.problem =
            (movie.isProjector() ? QStringLiteral("o filme dentro do projetor tem %1 MiB, mais que os "
                                                  "%2 MiB que o lançador abre")
                                 : QStringLiteral("o arquivo tem %1 MiB, mais que os %2 MiB que o "
                                                  "lançador abre"))
                .arg(size / MiB)
                .arg(maxMovieFileBytes / MiB);
        return read;
    }
    read.scan = scanMovie(*file);
    read.movieBytes = size;
    return read;
}

// Reads the files on all processors; progress is told from the calling thread.
std::vector<ScannedFile> scanFiles(const QStringList& files, int readBefore, const MovieProgress& progress) {
    const int count = int(files.size());
    std::vector<ScannedFile> scans(std::size_t(files.size()));
    std::atomic<int> next{0};
    int done = 0;
    std::mutex mutex;
    std::condition_variable finished;
    const int threadCount = std::clamp(QThread::idealThreadCount(), 1, std::max(1, count));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                scans[std::size_t(i)] = scanWithinLimit(files[i]);
                const std::lock_guard lock(mutex);
                ++done;
                finished.notify_one();
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        while (done < count) {
            finished.wait_for(lock, kProgressInterval);
            if (progress) {
                const int read = done;
                lock.unlock();
                progress(readBefore + read, readBefore + count);
                lock.lock();
            }
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    return scans;
}

} // namespace

MovieCheck::MovieCheck(const PathResolver& resolver)
    : m_resolver(resolver) {}

QString MovieCheck::keyOf(const QString& localPath) const {
    const QString canonical = QFileInfo(localPath).canonicalFilePath();
    return canonical.isEmpty() ? localPath : canonical;
}

void MovieCheck::add(const QString& localPath) {
    if (m_keys.contains(localPath))
        return;
    m_keys.insert(localPath, keyOf(localPath));
    m_roots.append(localPath);
}

QString MovieCheck::baseFolderOf(const QString& localPath) {
    return QFileInfo(localPath).path();
}

void MovieCheck::run(const MovieProgress& progress) {
    // In waves: the movies known, then the movie parts they load that were not read yet. A part
    // is followed once for every base it is loaded from.
    struct Visit {
        QString localPath;
        QString base;
    };
    std::vector<Visit> visits;
    for (const QString& root : std::exchange(m_roots, {}))
        visits.push_back({root, baseFolderOf(root)});
    QSet<QString> visited;
    while (!visits.empty()) {
        QStringList unread;
        QSet<QString> unreadKeys;
        for (const Visit& visit : visits) {
            const QString key = m_keys.value(visit.localPath);
            if (!m_movies.contains(key) && !unreadKeys.contains(key)) {
                unreadKeys.insert(key);
                unread.append(visit.localPath);
            }
        }
        const std::vector<ScannedFile> scans = scanFiles(unread, int(m_movies.size()), progress);
        for (qsizetype i = 0; i < unread.size(); ++i) {
            m_movies[m_keys.value(unread[i])].scan = scans[std::size_t(i)].scan;
            m_bytesRead += scans[std::size_t(i)].movieBytes;
        }
        std::vector<Visit> next;
        for (const Visit& visit : visits) {
            const QString visitKey = m_keys.value(visit.localPath) + QLatin1Char('\n') + visit.base;
            if (visited.contains(visitKey))
                continue;
            visited.insert(visitKey);
            for (const Part& part : partsOf(visit.localPath, visit.base)) {
                if (part.localPath.isEmpty() ||
                    !part.localPath.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive))
                    continue;
                if (!m_keys.contains(part.localPath))
                    m_keys.insert(part.localPath, keyOf(part.localPath));
                next.push_back({part.localPath, visit.base});
            }
        }
        visits = std::move(next);
    }
}

std::vector<MovieCheck::Part> MovieCheck::partsOf(const QString& localPath, const QString& baseFolder) const {
    std::vector<Part> parts;
    const Movie* read = movie(localPath);
    if (!read)
        return parts;
    for (const QString& url : read->scan.loads) {
        Part part = resolvePart(baseFolder, url);
        if (!part.url.isEmpty())
            parts.push_back(std::move(part));
    }
    return parts;
}

const MovieCheck::Movie* MovieCheck::movie(const QString& localPath) const {
    const auto key = m_keys.constFind(localPath);
    if (key == m_keys.cend())
        return nullptr;
    const auto found = m_movies.constFind(*key);
    return found == m_movies.cend() ? nullptr : &*found;
}

QMap<int, int> MovieCheck::versions() const {
    QMap<int, int> counts;
    for (const Movie& movie : m_movies) {
        if (movie.scan.compression != 0)
            ++counts[movie.scan.version];
    }
    return counts;
}

MovieCheck::Part MovieCheck::resolvePart(const QString& baseFolder, const QString& url) const {
    Part part;
    // The file part of the URL: no query, no fragment, percent escapes decoded.
    QString path = url;
    const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (end >= 0)
        path.truncate(end);
    if (path.contains(QLatin1Char('%')))
        path = QUrl::fromPercentEncoding(path.toUtf8());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty())
        return part;
    // A URL with a scheme (http:, javascript:, FSCommand:) is not a file of the collection; a
    // drive letter is.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(path).hasMatch())
        return part;
    part.url = url;
    if (path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':'))) {
        part.match = Part::Match::Outside; // the page's root or another disk, not the movie's folder
        return part;
    }
    const PathResolver::Result found = m_resolver.resolve(baseFolder + QLatin1Char('/') + path);
    switch (found.match) {
    case PathResolver::Match::Outside:
        part.match = Part::Match::Outside;
        break;
    case PathResolver::Match::Missing:
        part.match = Part::Match::Missing;
        break;
    case PathResolver::Match::Exact:
    case PathResolver::Match::OtherCase:
        if (!QFileInfo(found.localPath).isFile())
            break; // a folder cannot be loaded
        part.localPath = found.localPath;
        part.match = found.match == PathResolver::Match::Exact ? Part::Match::Exact : Part::Match::OtherCase;
        break;
    }
    return part;
}

} // namespace lancador
