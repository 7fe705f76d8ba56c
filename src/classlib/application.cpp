/*
 * Holds the program's one application object and turns flag-style message box requests into Qt
 * message boxes. Each request, the error dialog included, goes through MessageBox, where an
 * installed hook answers in place of the real box.
 */
#include "classlib/application.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>

namespace {

TApplication g_application;

QMessageBox::Icon iconFor(int flags) {
    // The icon is a number within these bits, not a set of flags: 0x30 is the exclamation mark,
    // not stop and question together.
    switch (flags & 0x70) {
    case TApplication::MB_ICONSTOP:
        return QMessageBox::Critical;
    case TApplication::MB_ICONQUESTION:
        return QMessageBox::Question;
    case TApplication::MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case TApplication::MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

TApplication* const Application = &g_application;

TApplication::DialogHook TApplication::setDialogHook(DialogHook hook) {
    // After the swap the parameter holds the previous hook, which is what gets returned.
    std::swap(m_hook, hook);
    return hook;
}

QString TApplication::Title() const {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags) {
    if (m_hook)
        return m_hook(Dialog{text, caption, flags});

    QWidget* parent = QApplication::activeWindow();
    // m_mainForm turns null by itself once the form is destroyed, and the box then opens without a
    // parent.
    if (!parent)
        parent = m_mainForm;
    QMessageBox box(iconFor(flags), caption, text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    // Order matters: the first choice becomes the default button and the last the escape button.
    // With MB_YESNO, Enter therefore starts on IDYES and Escape gives IDNO.
    QList<Choice> choices;
    switch (flags & 0x0f) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    // Added before the default and escape buttons are set, as both are looked up among the box's
    // buttons.
    for (const Choice& choice : choices)
        box.addButton(choice.button);
    box.setDefaultButton(choices.first().button);
    box.setEscapeButton(box.button(choices.last().button));
    box.exec();
    for (const Choice& choice : choices)
        if (box.clickedButton() == box.button(choice.button))
            return choice.result;
    // Reached when no listed button was clicked; answers as Escape would.
    return choices.last().result;
}

void TApplication::showException(const QString& message) {
    // "File missing" is shown as "File missing."; an empty message stays empty.
    QString text = message.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.'))
        text += u'.';
    MessageBox(text, Title(), MB_OK | MB_ICONSTOP);
}

void TApplication::installFontSubstitutes() {
    static bool done = false;
    if (done)
        return;
    // insertSubstitutions adds to the lists Qt already holds, so a second run has nothing to
    // offer.
    done = true;
    // Serif and sans faces with the same metrics family where one exists, so captions keep
    // fitting the boxes they were laid out for.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Sylfaen"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
}
