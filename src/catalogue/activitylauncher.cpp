#include "catalogue/activitylauncher.h"

#include "core/pathresolver.h"
#include "format/projector.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lancador {

ActivityKindOfRow activityKindOfRow(const QString& executavel) {
    return executavel == u"S"_s ? ActivityKindOfRow::Program : ActivityKindOfRow::Movie;
}

ProgramHost ProgramHost::current() {
    ProgramHost host;
#ifdef Q_OS_WIN
    host.runsWindowsPrograms = true;
#endif
    host.findExecutable = [](const QString& name) {
        return QStandardPaths::findExecutable(name);
    };
    return host;
}

namespace {

bool isWindowsProgram(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(u"exe"_s, Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"com"_s, Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"bat"_s, Qt::CaseInsensitive) == 0;
}

ProgramStart refused(ProgramKind kind, const QString& reason) {
    ProgramStart start;
    start.kind = kind;
    start.failure = reason;
    return start;
}

QString mebibytes(qint64 bytes) {
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

} // namespace

ProgramStart programStartFor(const QString& baseDir, const QString& caminho, const ProgramHost& host) {
    const PathResolver resolver(baseDir);
    const PathResolver::Result found = resolver.resolve(baseDir + caminho);
    switch (found.match) {
    case PathResolver::Match::Outside:
        return refused(ProgramKind::Missing, u"o arquivo fica fora da coleção"_s);
    case PathResolver::Match::Missing:
        return refused(ProgramKind::Missing, u"o arquivo não foi encontrado"_s);
    case PathResolver::Match::Exact:
    case PathResolver::Match::OtherCase:
        break;
    }
    const QFileInfo file(found.localPath);
    if (!file.isFile())
        return refused(ProgramKind::Missing, u"o caminho não é um arquivo"_s);

    ProgramStart start;
    start.workingDirectory = QDir(baseDir).exists() ? baseDir : file.absolutePath();
    if (const swf::MovieLocation movie = swf::movieLocationOfFile(found.localPath); movie.found()) {
        start.kind = movie.isProjector() ? ProgramKind::FlashProjector : ProgramKind::FlashMovie;
        if (movie.length > maxMovieFileBytes)
            return refused(start.kind,
                           u"o filme Flash dentro dele tem %1 MiB, mais do que os %2 MiB que o "
                           "tocador aceita"_s.arg(mebibytes(movie.length), mebibytes(maxMovieFileBytes)));
        start.program = found.localPath;
        return start;
    }
    if (isWindowsProgram(found.localPath) && !host.runsWindowsPrograms) {
        start.kind = ProgramKind::WindowsProgram;
        const QString wine = host.findExecutable ? host.findExecutable(u"wine"_s) : QString();
        if (wine.isEmpty())
            return refused(start.kind, u"é um programa para Windows e o Wine não está instalado"_s);
        start.program = wine;
        start.arguments = {found.localPath};
        return start;
    }
    start.kind = isWindowsProgram(found.localPath) ? ProgramKind::WindowsProgram : ProgramKind::Program;
    if (!file.isExecutable())
        return refused(start.kind, u"o arquivo não é um programa executável"_s);
    start.program = found.localPath;
    return start;
}

QString startProgram(const ProgramStart& start) {
    if (!start.canStart())
        return start.failure;
    QProcess process;
    process.setProgram(start.program);
    process.setArguments(start.arguments);
    process.setWorkingDirectory(start.workingDirectory);
    // The program runs on its own: no pipes back to the launcher, nothing waits for it.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return u"o sistema não conseguiu iniciá-lo (%1)"_s.arg(process.errorString());
    return {};
}

QString cannotStartMessage(const QString& descricao, const QString& reason) {
    return u"Não foi possível iniciar a atividade \"%1\": %2."_s.arg(descricao, reason);
}

} // namespace lancador
