// The scale the programs draw their windows at, end to end on a 3840x2160 virtual screen: the
// launcher and lancador-abrir started as a school starts them, the windows' sizes read off the X
// server. A scale that did not take, was counted twice or was not passed on shows there.
#include "core/collection.h"
#include "sample/samplecollection.h"
#include "support/printers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

QStringList xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The inner size of the program's largest visible window once one has come, as the X server has
// it; empty when none came within a minute.
QSize largestWindowOf(const QProcess& program) {
    QSize largest;
    for (int look = 0; look < 300 && largest.isEmpty(); ++look) {
        QThread::msleep(200);
        for (const QString& id :
             xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(program.processId())})) {
            const QString said = xdotool({u"getwindowgeometry"_s, id.trimmed()}).join(u'\n');
            const QRegularExpressionMatch size = QRegularExpression(u"Geometry: (\\d+)x(\\d+)"_s).match(said);
            const QSize found(size.captured(1).toInt(), size.captured(2).toInt());
            if (size.hasMatch() && found.width() * found.height() > largest.width() * largest.height())
                largest = found;
        }
    }
    return largest;
}

class ProgramScale : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(sample::writeCollection(m_dir.path(), &error)) << error.toStdString();
    }

    // Starts the program in the collection's folder and reads its largest window's size, then
    // ends it as a session's end would.
    QSize windowOf(const QString& program, const QStringList& arguments, const QString& desktopScale = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!desktopScale.isEmpty())
            environment.insert(u"QT_SCALE_FACTOR"_s, desktopScale);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(LANCADOR_BIN_DIR) + u'/' + program, arguments);
        if (!process.waitForStarted(10000))
            return {};
        const QSize size = largestWindowOf(process);
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        return size;
    }

    QTemporaryDir m_dir;
};

TEST_F(ProgramScale, TheChosenOrFittedScaleReachesTheScreenOnce) {
    const QSize base = lancador::collection::mainWindowSize;
    const auto scaled = [&](double scale) {
        return (QSizeF(base) * scale).toSize();
    };
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        QString desktopScale;
        QSize expected;
    };
    const std::vector<Case> cases = {
        // 3840x2160 fits 3.5 times the year menu with its frame in 90 % of the screen.
        {"the fit", u"lancador"_s, {}, {}, scaled(3.5)},
        // A desktop that draws everything twice leaves 1920x1080 of its own pixels: the launcher
        // adds 1.75, and the screen shows 3.5 in all, not 2 times 3.5.
        {"the fit over a desktop scale", u"lancador"_s, {}, u"2"_s, scaled(3.5)},
        {"--escala", u"lancador"_s, {u"--escala"_s, u"1,5"_s}, {}, scaled(1.5)},
        {"--escala a hair off a step", u"lancador"_s, {u"--escala=1.7500000001"_s}, {}, scaled(1.75)},
        {"--escala over a desktop scale", u"lancador"_s, {u"--escala"_s, u"1.5"_s}, u"2"_s, scaled(3)},
        {"lancador-abrir passes --escala on",
         u"lancador-abrir"_s,
         {u"--escala"_s, u"2.25"_s, m_dir.path()},
         {},
         scaled(2.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = windowOf(c.program, c.arguments, c.desktopScale);
        // The window manager's frame is not part of the inner size; a pixel either way is rounding.
        EXPECT_NEAR(size.width(), c.expected.width(), 2);
        EXPECT_NEAR(size.height(), c.expected.height(), 2);
    }
}

// lancador-abrir's messages (here: a folder that is not there) are drawn at the launcher's scale.
TEST_F(ProgramScale, LancadorAbrirsMessagesFollowTheScale) {
    const QString missing = m_dir.path() + u"/nao-existe"_s;
    const QSize atOne = windowOf(u"lancador-abrir"_s, {u"--escala"_s, u"1"_s, missing});
    const QSize atTwo = windowOf(u"lancador-abrir"_s, {u"--escala"_s, u"2"_s, missing});
    const QSize fitted = windowOf(u"lancador-abrir"_s, {missing});
    ASSERT_FALSE(atOne.isEmpty());
    EXPECT_NEAR(double(atTwo.width()) / atOne.width(), 2.0, 0.1);
    EXPECT_NEAR(double(atTwo.height()) / atOne.height(), 2.0, 0.1);
    EXPECT_NEAR(double(fitted.width()) / atOne.width(), 3.5, 0.2);
}

} // namespace
