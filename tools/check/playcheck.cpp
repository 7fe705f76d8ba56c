/*
 * Finds the Flash movies a collection uses, has a separate program play each distinct one, and
 * turns the answers into a contact sheet, a terminal summary and an exit code. runPlayCheck drives
 * it: it checks the folders, takes PlayEntry records from listMovies, merges equal files by
 * contentKey and sends the player one line per key. The player answers in JSON lines, which
 * playOfLine turns into MoviePlay records in a hash under the same keys. Each entry then finds its
 * record by key, and badgeOf and detailsOf judge it. Entries point into that hash, so it must not
 * change once badges are given.
 */
#include "playcheck.h"

#include "contactsheet.h"

#include "catalogue/activitylauncher.h"
#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "core/collection.h"
#include "core/pathresolver.h"
#include "core/playedfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace lancador {

namespace {

// Swaps each line break or tab for one space, so a catalogue text cannot split a line of the
// summary. The length stays the same: a CR LF pair becomes two spaces.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// The key of the movie a file holds: files with the same key are the same movie. A projector's key
// is that of its movie alone, the program around it left out.
QString contentKey(const QString& localPath) {
    // The device gives the bytes the player would get, which for a projector are not the whole
    // file. A null device leads to an empty key, which runPlayCheck takes as "nothing to play".
    const std::unique_ptr<QIODevice> file = openAsPlayed(localPath);
    if (!file)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A read that fails midway also gives an empty key; the hash of half a file could make two
    // different movies look alike.
    if (!hash.addData(file.get()))
        return {};
    // The first 20 hex digits are 80 bits of the hash: short enough for a line of text, and long
    // enough that two different movies of a collection will not meet by chance.
    return QString::fromLatin1(hash.result().toHex().left(20));
}

// The movies of the collection in the sheet's order: the interface movies, then the catalogue's
// rows that play in the player (movie rows, and program rows whose file holds a Flash movie) by
// year and discipline as the menus show them, then rows no menu reaches.
std::vector<PlayEntry> listMovies(const QString& root, QString* catalogueError) {
    const CollectionFolders folders = collectionFoldersFrom(root);
    const PathResolver resolver(folders.baseDir);
    std::vector<PlayEntry> entries;
    // These entries keep groupOrder 0, the lowest value, so the sort at the end leaves them in
    // front of the catalogue's rows.
    for (const QString& movie : collection::interfaceMovies()) {
        PlayEntry entry;
        entry.group = QStringLiteral("Filmes de interface");
        entry.title = movie;
        entry.shownPath = collection::configFolder() + u'\\' + movie;
        const PathResolver::Result found = resolver.resolve(folders.configDir + movie);
        entry.localPath = found.found() ? found.localPath : QString();
        entries.push_back(entry);
    }

    DataSet dataSet;
    dataSet.setFileName(catalogueFileName(folders));
    // Without a catalogue the caller still gets the interface movies, along with the reason in
    // catalogueError. An empty catalogueError is how the caller knows the rows were read.
    if (!dataSet.open()) {
        *catalogueError = QFileInfo(dataSet.fileName()).isFile()
                              ? QStringLiteral("o catálogo não pôde ser lido (%1)").arg(dataSet.errorString())
                              : QStringLiteral("o arquivo %1 não existe").arg(dataSet.fileName());
        return entries;
    }
    // Column positions are looked up once by name here, so the row loop below works with plain
    // indexes.
    const auto field = [&dataSet](const char* name) {
        return dataSet.fieldIndex(QString::fromLatin1(name));
    };
    const int serieField = field("serie"), disciplinaField = field("disciplina"), codWebField = field("cod_web");
    const int descricaoField = field("descricao"), caminhoField = field("caminho");
    const int executavelField = field("executavel");
    const int disciplineCount = int(collection::disciplines().size());
    // Only whether a program row's file holds a movie counts here, which is the same on every host.
    const ProgramHost host = ProgramHost::current();
    for (int row = 0; row < dataSet.visibleRowCount(); ++row) {
        PlayEntry entry;
        const QString caminho = dataSet.text(row, caminhoField);
        if (activityKindOfRow(dataSet.text(row, executavelField)) == ActivityKindOfRow::Program) {
            // Of the program rows only those holding a Flash movie stay. Other programs, and rows
            // whose program is missing, are skipped and never reach the sheet.
            const ProgramStart start = programStartFor(folders.baseDir, caminho, host);
            if (start.kind != ProgramKind::FlashProjector && start.kind != ProgramKind::FlashMovie)
                continue;
            entry.projector = start.kind == ProgramKind::FlashProjector;
            // Empty when the launcher would play the file. Otherwise the entry stays on the sheet
            // with this reason, but gets no localPath below and so is not sent to the player.
            entry.refusal = start.failure;
        }
        const QString serie = dataSet.text(row, serieField);
        const QString disciplina = dataSet.text(row, disciplinaField);
        const collection::Year* year = collection::findYear(serie);
        const collection::Discipline* discipline = collection::disciplineListing(disciplina);
        if (year && discipline) {
            // Subtracting the start of the array gives the position, which holds only while
            // findYear and disciplineListing return pointers into these same arrays.
            const int yearIndex = int(year - collection::years().data());
            const int disciplineIndex = int(discipline - collection::disciplines().data());
            entry.group = QStringLiteral("%1 · %2").arg(year->title, discipline->caption);
            // Numbers the groups year by year, with the disciplines in menu order inside each
            // year. With 6 disciplines, the third year (index 2) and the second discipline (index
            // 1) give 1 + 2 * 6 + 1 = 14.
            entry.groupOrder = 1 + yearIndex * disciplineCount + disciplineIndex;
        } else {
            entry.group = QStringLiteral("Outras linhas (nenhum menu as mostra)");
            // One more than the highest number a menu group can get: with 5 years and 6
            // disciplines the last menu group is 1 + 4 * 6 + 5 = 30, and this one is 31.
            entry.groupOrder = 1 + int(collection::years().size()) * disciplineCount;
        }
        entry.code = oneLine(dataSet.text(row, codWebField));
        entry.title = oneLine(dataSet.text(row, descricaoField));
        entry.shownPath = oneLine(caminho);
        const PathResolver::Result found = resolver.resolve(folders.baseDir + caminho);
        entry.outside = found.match == PathResolver::Match::Outside;
        // An empty caminho would leave just the base folder's path to resolve, so it is ruled out
        // by name. An empty localPath means "do not play"; outside and refusal keep the reason
        // apart for the badge.
        entry.localPath = found.found() && !caminho.isEmpty() && !entry.outside && entry.refusal.isEmpty()
                              ? found.localPath
                              : QString();
        entries.push_back(entry);
    }
    // The sort has to be stable: rows with the same groupOrder stay in the order the catalogue has
    // them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PlayEntry& a, const PlayEntry& b) { return a.groupOrder < b.groupOrder; });
    return entries;
}

// Fields absent from the line take Qt's defaults: empty text, false, 0 or an empty list. A line
// without an outcome therefore ends up as an engine error in badgeOf, since only "played" passes
// there.
MoviePlay playOfLine(const QJsonObject& line) {
    MoviePlay play;
    play.outcome = line.value(QStringLiteral("outcome")).toString();
    play.drew = line.value(QStringLiteral("drew")).toBool();
    play.changed = line.value(QStringLiteral("changed")).toBool();
    play.firstPicture = line.value(QStringLiteral("first")).toString();
    play.laterPicture = line.value(QStringLiteral("later")).toString();
    play.afterClicksPicture = line.value(QStringLiteral("afterClicks")).toString();
    // Any level other than "error" counts as a warning, and warnings do not change the badge.
    for (const QJsonValue& message : line.value(QStringLiteral("messages")).toArray())
        play.messages.push_back({message[QStringLiteral("text")].toString(),
                                 message[QStringLiteral("level")].toString() == u"error",
                                 message[QStringLiteral("click")].toInt()});
    for (const QJsonValue& load : line.value(QStringLiteral("loads")).toArray())
        play.loads.push_back({load[QStringLiteral("path")].toString(), load[QStringLiteral("kind")].toString(),
                              load[QStringLiteral("click")].toInt()});
    play.targets = line.value(QStringLiteral("targets")).toInt();
    for (const QJsonValue& click : line.value(QStringLiteral("clicks")).toArray())
        play.clicks << click[QStringLiteral("result")].toString();
    // The default has to be -1 here, because 0 already means that the page froze as the pointer
    // went over the stage.
    play.frozenAt = line.value(QStringLiteral("frozenAt")).toInt(-1);
    play.milliseconds = line.value(QStringLiteral("ms")).toInteger();
    return play;
}

// "depois do clique 2: " before what came after a click; nothing before what came while the
// movie played on its own.
QString afterClick(int click) {
    return click > 0 ? QStringLiteral("depois do clique %1: ").arg(click) : QString();
}

// Why a played movie has its badge, one line each, in Portuguese: what went wrong while it played
// on its own first, then after each click.
QStringList detailsOf(const MoviePlay& play, int seconds) {
    // The line about the outcome goes in first, ahead of the sorted ones. "played" adds none, so a
    // movie without findings gives an empty list.
    QStringList details;
    if (play.outcome == u"failed")
        details << QStringLiteral("o motor não tocou o filme (erro ou pânico)");
    else if (play.outcome == u"crashed")
        details << QStringLiteral("o processo do motor caiu com o filme");
    else if (play.outcome == u"timeout")
        details << QStringLiteral("o filme não respondeu a tempo (um quadro que não termina?)");
    // Findings are gathered kind by kind, each with the click it followed, and are put in order of
    // time only at the end.
    std::vector<std::pair<int, QString>> said;
    for (const MoviePlay::Load& load : play.loads) {
        QString text;
        if (load.kind == u"missing")
            text = QStringLiteral("falta a parte \"%1\"").arg(load.path);
        else if (load.kind == u"refused")
            text = QStringLiteral("parte recusada (fora da coleção): \"%1\"").arg(load.path);
        else
            text = QStringLiteral("endereço bloqueado: %1").arg(load.path);
        said.emplace_back(load.click, afterClick(load.click) + text);
    }
    // Asked only of a movie that played to its end: one that failed, crashed or timed out already
    // has its explanation above. It is filed under click 0 because it speaks of the time before
    // the clicks.
    if (play.outcome == u"played" && !play.drew)
        said.emplace_back(0, QStringLiteral("ficou de uma cor só por %1 s").arg(seconds));
    for (const MoviePlay::Message& message : play.messages)
        said.emplace_back(message.click,
                          afterClick(message.click) + (message.error ? QStringLiteral("erro do motor: %1")
                                                                     : QStringLiteral("aviso do motor: %1"))
                                                          .arg(message.text));
    // The text names the click itself, so it goes without the afterClick prefix. The value -1
    // matches neither branch and adds nothing.
    if (play.frozenAt > 0)
        said.emplace_back(play.frozenAt,
                          QStringLiteral("travou depois do clique %1: a página parou de responder (um quadro "
                                         "que não termina)")
                              .arg(play.frozenAt));
    else if (play.frozenAt == 0)
        said.emplace_back(0, QStringLiteral("travou quando o ponteiro passou sobre ele: a página parou de "
                                            "responder (um quadro que não termina)"));
    // Compares the click numbers alone. A missing part after click 2 and a warning at click 0 come
    // out as warning, then part; findings of the same click keep the order they were gathered in,
    // with a freeze last.
    std::stable_sort(said.begin(), said.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [click, text] : said)
        details << text;
    return details;
}

} // namespace

// Counts every result but "gone", so a click that froze the page is a click made. For the results
// changed, same, gone, command this gives 3.
int MoviePlay::clicked() const {
    return int(
        std::count_if(clicks.cbegin(), clicks.cend(), [](const QString& result) { return result != u"gone"; }));
}

// "same" and "frozen" are no answer. For changed, same, gone, command this gives 2, and it can
// never exceed clicked(), as both accepted words are counted there too.
int MoviePlay::answered() const {
    return int(std::count_if(clicks.cbegin(), clicks.cend(),
                             [](const QString& result) { return result == u"changed" || result == u"command"; }));
}

// Asking badgeOf for Plays rules out freezes, missing parts and engine errors, so silence is
// reported only for a movie with no other fault. A movie with mere warnings can still qualify.
bool MoviePlay::ignoredClicks() const {
    return clicked() > 0 && answered() == 0 && badgeOf(*this) == Badge::Plays;
}

// The first match wins, so the order of the tests is the ranking. A movie that played, lacks a
// part and logged an error gets MissingPart; detailsOf still lists both findings. A freeze
// outranks everything, even when the outcome is "played".
Badge badgeOf(const MoviePlay& play) {
    if (play.outcome != u"played" || play.frozenAt >= 0)
        return Badge::EngineError;
    const auto has = [&play](const char* kind) {
        return std::any_of(play.loads.cbegin(), play.loads.cend(),
                           [kind](const MoviePlay::Load& load) { return load.kind == QLatin1String(kind); });
    };
    // A part refused for lying outside the collection shares the badge of a blocked address; the
    // details tell the two apart.
    if (has("blocked") || has("refused"))
        return Badge::BlockedAddress;
    if (has("missing"))
        return Badge::MissingPart;
    // The engine said something went wrong while it played: the movie may still look fine at the
    // start and fail further in. A warning alone (a feature it lacks) leaves the badge as it is.
    if (std::any_of(play.messages.cbegin(), play.messages.cend(),
                    [](const MoviePlay::Message& message) { return message.error; }))
        return Badge::EngineError;
    // Only a movie that passed every test above can be White, so that badge means a blank picture
    // with no known cause.
    return play.drew ? Badge::Plays : Badge::White;
}

// Plays leaves the switch and shares the final return. With no default case, compilers that check
// switches over enums can point out a new badge left without a word.
QString badgeText(Badge badge) {
    switch (badge) {
    case Badge::EngineError:
        return QStringLiteral("erro do motor");
    case Badge::BlockedAddress:
        return QStringLiteral("endereço bloqueado");
    case Badge::MissingPart:
        return QStringLiteral("falta parte");
    case Badge::White:
        return QStringLiteral("em branco");
    case Badge::Plays:
        break;
    }
    return QStringLiteral("toca");
}

// Each noun and verb agrees with its own number: 1 target and 0 answers give "1 alvo, 0
// responderam". The first number is the targets found, which may be more than were clicked.
QString clickCountText(const MoviePlay& play) {
    return QStringLiteral("%1 %2, %3 %4")
        .arg(play.targets)
        .arg(play.targets == 1 ? QStringLiteral("alvo") : QStringLiteral("alvos"))
        .arg(play.answered())
        .arg(play.answered() == 1 ? QStringLiteral("respondeu") : QStringLiteral("responderam"));
}

QString ignoredClicksText() {
    return QStringLiteral("não respondeu aos cliques");
}

QString projectorMark() {
    return QStringLiteral("projetor Flash");
}

// Single words without spaces or accents, unlike badgeText: a space in an HTML class attribute
// would make two classes of one.
QString badgeClass(Badge badge) {
    switch (badge) {
    case Badge::EngineError:
        return QStringLiteral("erro");
    case Badge::BlockedAddress:
        return QStringLiteral("bloqueado");
    case Badge::MissingPart:
        return QStringLiteral("falta");
    case Badge::White:
        return QStringLiteral("branco");
    case Badge::Plays:
        break;
    }
    return QStringLiteral("toca");
}

// Works in fixed stages: check the folders, list and merge the movies, play them, give badges,
// write the sheet, then the summary. A failure that stops it returns through fail with exit code 2
// and whatever text was gathered so far.
PlayOutput runPlayCheck(const PlayRequest& request, const PlayProgress& progress) {
    PlayOutput output;
    QString out;
    // Returns a copy of output, so a caller can end with "return fail(...)". It takes out by
    // reference, which keeps the lines already written ahead of the message.
    const auto fail = [&output, &out](const QString& message) {
        out += message + u'\n';
        output.text = out.toUtf8();
        output.exitCode = 2;
        return output;
    };
    const QString root = QDir(request.collection).absolutePath();
    out += QStringLiteral("Coleção: %1\n").arg(QDir::toNativeSeparators(root));
    if (!QFileInfo(root).isDir())
        return fail(QStringLiteral("A pasta da coleção não existe ou não é uma pasta."));
    if (!isCollectionFolder(root))
        return fail(notACollectionText(root));
    const QString reportDir = QDir(request.reportDir).absolutePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // The report folder may not exist yet, and a path that does not exist has no canonical form.
    // So this climbs to the nearest parent that exists: for /tmp/a/b with only /tmp present, it
    // stops at /tmp. The second condition ends the climb at the top, where a folder is its own
    // parent.
    QString reportProbe = reportDir;
    while (!QFileInfo::exists(reportProbe) && QFileInfo(reportProbe).dir().absolutePath() != reportProbe)
        reportProbe = QFileInfo(reportProbe).dir().absolutePath();
    const QString canonicalReport = QFileInfo(reportProbe).canonicalFilePath();
    // Both sides are canonical, so a symbolic link leading into the collection is noticed. The
    // added slash keeps a neighbour apart: /dados/colecao2 is not inside /dados/colecao.
    if (canonicalReport == canonicalRoot || canonicalReport.startsWith(canonicalRoot + u'/'))
        return fail(QStringLiteral("O relatório não pode ficar dentro da coleção: %1").arg(reportDir));
    if (!QFileInfo(request.playProgram).isExecutable())
        return fail(
            QStringLiteral("O programa que toca os filmes não está instalado: %1").arg(request.playProgram));
    const QString pictureDir = reportDir + QStringLiteral("/imagens");
    // Creates reportDir on the way, as its parent, and succeeds if the folders are already there.
    // It comes after the checks above, so a refused request leaves no folder behind.
    if (!QDir().mkpath(pictureDir))
        return fail(QStringLiteral("A pasta do relatório não pôde ser criada: %1").arg(reportDir));

    QString catalogueError;
    std::vector<PlayEntry> entries = listMovies(root, &catalogueError);
    // Not a reason to stop: the interface movies still play and the sheet is written, but the exit
    // code at the end will be 2.
    if (!catalogueError.isEmpty())
        out += QStringLiteral("Catálogo ausente ou ilegível: %1; só os filmes de interface tocam.\n")
                   .arg(catalogueError);

    // Each distinct file once.
    QHash<QString, QString> keyOfPath;
    // Two tables do the merging: keyOfPath avoids hashing a path twice when several rows name it,
    // and jobs joins different paths with equal contents. If A.swf and B.swf are copies, there is
    // one job and both entries carry its key.
    std::map<QString, QString> jobs; // key -> a file with those contents
    for (PlayEntry& entry : entries) {
        if (entry.localPath.isEmpty())
            continue;
        auto known = keyOfPath.constFind(entry.localPath);
        entry.key = known != keyOfPath.cend() ? *known : contentKey(entry.localPath);
        keyOfPath.insert(entry.localPath, entry.key);
        // A file that could not be read loses its localPath, which sends it down the same branch
        // as a missing file when badges are given. emplace keeps the first path already stored for
        // a key.
        if (entry.key.isEmpty())
            entry.localPath.clear();
        else
            jobs.emplace(entry.key, entry.localPath);
    }

    QElapsedTimer clock;
    clock.start();
    QProcess player;
    QStringList arguments{QStringLiteral("--collection"), root,
                          QStringLiteral("--pictures"),   pictureDir,
                          QStringLiteral("--seconds"),    QString::number(request.seconds)};
    // With 0 the option is left out and the player program chooses the number itself.
    if (request.jobs > 0)
        arguments << QStringLiteral("--jobs") << QString::number(request.jobs);
    if (!request.clicks)
        arguments << QStringLiteral("--sem-cliques");
    // What the web engine says on its errors is not the checker's to show.
    player.setStandardErrorFile(QProcess::nullDevice());
    QHash<QString, MoviePlay> plays;
    // Output arrives in pieces that need not end at a line's end. What follows the last newline
    // waits here until the rest comes, so the player has to end every line with a newline.
    QByteArray pending;
    // Also the context object of the connections below. Being declared last, it is destroyed
    // first, which cuts the connections before the buffers their handlers use go away.
    QEventLoop loop;
    QObject::connect(&player, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += player.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            // Text that is not a JSON object parses to an empty one, has no key and is passed
            // over. A second line with the same key replaces the first.
            const QJsonObject line = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            const QString key = line.value(QStringLiteral("key")).toString();
            if (!key.isEmpty())
                plays.insert(key, playOfLine(line));
            if (progress)
                progress(int(plays.size()), int(jobs.size()));
        }
    });
    QObject::connect(&player, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that fails to start never emits finished, so it must end the loop here. After a
    // crash finished does come, and quitting early would lose output still to be read.
    QObject::connect(&player, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    player.start(request.playProgram, arguments);
    if (player.waitForStarted(30000)) {
        // One line per distinct movie: its key, a tab, then the path. The player gives the key
        // back in its answer, which is how results find their entries.
        QByteArray list;
        for (const auto& [key, localPath] : jobs)
            list += key.toUtf8() + '\t' + localPath.toUtf8() + '\n';
        player.write(list);
        // Tells the player that the list has ended; the data already written is still delivered.
        // The event loop then runs until the process finishes, and the handlers above fill plays
        // meanwhile.
        player.closeWriteChannel();
        loop.exec();
    }
    const qint64 elapsed = clock.elapsed();
    // A player that ended badly after giving some results does not spoil the run: those results
    // are kept, and movies without one are marked below as never played.
    if (player.exitStatus() != QProcess::NormalExit || player.exitCode() != 0) {
        if (plays.isEmpty())
            return fail(QStringLiteral("O programa que toca os filmes falhou: %1").arg(request.playProgram));
    }

    // Badges.
    std::map<Badge, int> perBadge;
    for (PlayEntry& entry : entries) {
        // This test and the next come before the one for an empty localPath, since listMovies
        // leaves that path empty in both cases and the true reason would be lost.
        if (entry.outside) {
            entry.badge = Badge::BlockedAddress;
            entry.details << QStringLiteral("o caminho sai da coleção");
        } else if (!entry.refusal.isEmpty()) {
            // The launcher takes a movie over its size limit for a missing file.
            entry.badge = Badge::MissingPart;
            entry.details << QStringLiteral("o lançador não o toca: %1").arg(entry.refusal);
        } else if (entry.localPath.isEmpty()) {
            entry.badge = Badge::MissingPart;
            entry.details << QStringLiteral("o arquivo não existe");
        } else if (auto found = plays.constFind(entry.key); found != plays.cend()) {
            // The pointer goes into plays, which gets no more lines once the process has finished.
            // Entries with equal files share one record.
            entry.play = &*found;
            entry.badge = badgeOf(*found);
            entry.details = detailsOf(*found, request.seconds);
        } else {
            entry.badge = Badge::EngineError;
            entry.details << QStringLiteral("o filme não chegou a ser tocado");
        }
        ++perBadge[entry.badge];
    }

    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    SheetFacts facts;
    facts.collection = QDir::toNativeSeparators(root);
    facts.moviesPlayed = int(plays.size());
    facts.seconds = request.seconds;
    // Written with a decimal comma: 12345 ms gives "12,3 s".
    facts.elapsed = brazil.toString(double(elapsed) / 1000.0, 'f', 1) + QStringLiteral(" s");
    facts.clicks = request.clicks;
    if (!writeContactSheet(reportDir + QStringLiteral("/index.html"), entries, facts))
        return fail(QStringLiteral("O relatório não pôde ser escrito em %1").arg(reportDir));

    // The time per movie is the whole elapsed time shared out, not how long a movie ran: 100
    // movies in 60 s give 0,60 s each even if each played for 3 s, because several can play at
    // once. With no movies it is 0, which avoids a division by zero.
    out +=
        QStringLiteral("Filmes tocados: %1 (arquivos iguais tocam uma vez), em %2, %3 por filme\n")
            .arg(plays.size())
            .arg(facts.elapsed)
            .arg(brazil.toString(plays.isEmpty() ? 0.0 : double(elapsed) / 1000.0 / double(plays.size()), 'f', 2) +
                 QStringLiteral(" s"));
    if (request.clicks) {
        // Adds up distinct movies, not activities: a file used by three rows counts once here,
        // though it counts three times in the summary at the end.
        int targets = 0, clicked = 0, answered = 0, withTargets = 0;
        for (const MoviePlay& play : std::as_const(plays)) {
            targets += play.targets;
            clicked += play.clicked();
            answered += play.answered();
            withTargets += play.targets > 0 ? 1 : 0;
        }
        out += QStringLiteral("Cliques: %1 alvos em %2 filmes, %3 clicados, %4 responderam\n")
                   .arg(targets)
                   .arg(withTargets)
                   .arg(clicked)
                   .arg(answered);
    }
    const auto named = [](const PlayEntry& entry) {
        const QString what = entry.code.isEmpty() ? entry.title : entry.code + QStringLiteral("  ") + entry.title;
        // Passing the texts to arg in one call matters: they are put in together, so a "%1" inside
        // a title or path is not taken for a place to fill.
        return QStringLiteral("%1  \"%2\"%3")
            .arg(what, entry.shownPath,
                 entry.projector ? QStringLiteral(" (%1)").arg(projectorMark()) : QString());
    };
    int problems = 0;
    for (const PlayEntry& entry : entries) {
        if (entry.badge == Badge::Plays)
            continue;
        // The heading is written with the first problem only, so a collection without problems
        // shows no empty section.
        if (problems++ == 0)
            out += QStringLiteral("\n== Atividades com problema ==\n");
        out += QStringLiteral("[%1] %2\n").arg(badgeText(entry.badge), named(entry));
        for (const QString& detail : entry.details)
            out += QStringLiteral("    %1\n").arg(detail);
    }
    // Not problems: a lesson that only plays answers no click either.
    int ignoring = 0;
    for (const PlayEntry& entry : entries) {
        if (entry.badge != Badge::Plays || !entry.play || !entry.play->ignoredClicks())
            continue;
        if (ignoring++ == 0)
            out += QStringLiteral("\n== Não responderam aos cliques (a imagem ficou como estava) ==\n");
        out += QStringLiteral("- %1: %2\n").arg(named(entry), clickCountText(*entry.play));
    }
    out += QStringLiteral("\n== Resumo: %1 atividades ==\n").arg(entries.size());
    // A badge nobody got is created in the map as 0, so all five lines appear. As each entry was
    // counted once, they add up to the number of activities above.
    for (const Badge badge :
         {Badge::Plays, Badge::White, Badge::EngineError, Badge::MissingPart, Badge::BlockedAddress})
        out += QStringLiteral("%1: %2\n").arg(badgeText(badge)).arg(perBadge[badge]);
    if (request.clicks)
        out += QStringLiteral("%1 (não é problema): %2\n").arg(ignoredClicksText()).arg(ignoring);
    out += QStringLiteral("\nRelatório: %1\n")
               .arg(QDir::toNativeSeparators(reportDir + QStringLiteral("/index.html")));
    // A catalogue error outranks problems, since the rows were not checked at all. Movies that
    // ignored their clicks do not affect the code.
    output.exitCode = !catalogueError.isEmpty() ? 2 : problems > 0 ? 1 : 0;
    output.text = out.toUtf8();
    return output;
}

} // namespace lancador
