#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

class QEventLoop;

// A top-level window of the program, as the windows are written: a fixed client size, a border
// style, a placement rule applied when it is first shown, the creation, activation, show and
// close events, and modal showing.
//
// Closing runs OnClose with the close action caHide; the handler may change it. caNone keeps the
// window open, caHide hides it, caFree hides it and destroys it once control is back in the
// event loop (so the handler that closed it, and a ShowModal call waiting on it, finish first).
//
// ShowModal shows the window over its owner, blocks input to every other window and runs a
// nested event loop until the window closes; timers keep ticking meanwhile. The window that was
// active before gets the activation back.
class TForm : public QWidget {
    Q_OBJECT

public:
    enum TCloseAction { caNone, caHide, caFree, caMinimize };
    enum TBorderStyle {
        bsSingle, // fixed size; system menu and minimize box, no maximize box
        bsDialog, // fixed size; close box only
    };
    enum TPosition {
        poDesigned,
        poScreenCenter,   // centred on the screen
        poMainFormCenter, // centred over the application's main window
    };
    static constexpr int mrNone = 0;
    static constexpr int mrCancel = 2;

    explicit TForm(QWidget* owner = nullptr);
    ~TForm() override;

    // Window setup, done by the window's constructor.
    void setClientSize(int width, int height);
    void setBorderStyle(TBorderStyle style);
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void setPosition(TPosition position) { m_position = position; }
    TPosition Position() const { return m_position; }
    // The control that gets the focus when the window is first shown.
    void setActiveControl(QWidget* control) { m_activeControl = control; }

    // Every client pixel painted exactly in the key colour is neither drawn nor hit; clicks there
    // reach the window below. The form's own background is the key; each visible child window
    // control stays, except the ones marked with setSeeThrough.
    void setTransparentColor(int delphiColor);
    bool TransparentColor() const { return m_transparent; }
    int TransparentColorValue() const { return m_transparentColor; }
    static void setSeeThrough(QWidget* control, bool seeThrough = true);
    // The part of the client area that is drawn and hit (the whole window when not transparent).
    QRegion visibleRegion() const;

    // The outer top-left corner of the window on the screen.
    int Top() const { return y(); }
    int Left() const { return x(); }
    void setTop(int top);
    void setLeft(int left);

    int ShowModal();
    bool isModal() const { return m_modalLoop != nullptr; }
    int ModalResult() const { return m_modalResult; }

    // The window that received the activation last, among the program's forms.
    static TForm* activeForm();

    // Events, bound by the window to its handlers.
    std::function<void(QObject* Sender)> OnCreate;
    std::function<void(QObject* Sender)> OnShow;
    std::function<void(QObject* Sender)> OnActivate;
    std::function<void(QObject* Sender, TCloseAction& Action)> OnClose;

protected:
    // Runs OnCreate; the window's constructor calls it once its components exist.
    void doCreate();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPosition();
    void applyWindowFlags();
    void activated();
    void updateTransparentMask();

    TBorderStyle m_borderStyle = bsSingle;
    TPosition m_position = poDesigned;
    QPointer<QWidget> m_activeControl;
    bool m_shownOnce = false;
    bool m_transparent = false;
    int m_transparentColor = 0;
    QEventLoop* m_modalLoop = nullptr;
    int m_modalResult = mrNone;
};
