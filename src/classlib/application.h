#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The application object the windows talk to: the main window, the one message box of the
// program and the default error dialog for errors the platform raises (a missing catalogue, a
// movie the control cannot read). Both dialogs are modal and block until the user closes them.
class TApplication {
public:
    // Message box flags, as the windows pass them: icon in 0x70, buttons in 0x0f.
    static constexpr int MB_OK = 0x00;
    static constexpr int MB_OKCANCEL = 0x01;
    static constexpr int MB_YESNO = 0x04;
    static constexpr int MB_ICONSTOP = 0x10;
    static constexpr int MB_ICONQUESTION = 0x20;
    static constexpr int MB_ICONEXCLAMATION = 0x30;
    static constexpr int MB_ICONINFORMATION = 0x40;
    // Results.
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int IDYES = 6;
    static constexpr int IDNO = 7;

    // Everything a dialog would show. Tests install a hook to see dialogs without a modal box.
    struct Dialog {
        QString text;
        QString caption;
        int flags = 0;
    };
    using DialogHook = std::function<int(const Dialog&)>;

    // Shows a modal message box over the active window and returns the button pressed.
    int MessageBox(const QString& text, const QString& caption, int flags);
    // The default error dialog: the message, the program's title, a stop icon and OK.
    void showException(const QString& message);

    // Replaces the real dialogs; an empty hook brings them back. Returns the previous hook.
    DialogHook setDialogHook(DialogHook hook);

    QWidget* MainForm() const { return m_mainForm; }
    void setMainForm(QWidget* form) { m_mainForm = form; }
    QString Title() const;

    // Font names the windows use that the system may lack get a close installed stand-in.
    static void installFontSubstitutes();

private:
    QPointer<QWidget> m_mainForm;
    DialogHook m_hook;
};

extern TApplication* const Application;
