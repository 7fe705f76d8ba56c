#pragma once

#include "classlib/tform.h"
#include "core/collection.h"
#include "core/selectioncounters.h"

#include <QSize>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class TShape;
class TShockwaveFlash;

// The year menu, the program's main window. It offers the five years of Fundamental I as movie
// tiles; confirming one stores its code in CurrentSerie, withdraws the tiles and opens the
// discipline menu modally. It lives for the whole run; closing it ends the program.
class TFRMmain : public TForm {
    Q_OBJECT

public:
    explicit TFRMmain(QWidget* parent = nullptr);
    ~TFRMmain() override;

    // The window's inner size at scale 1, in pixels: the size it was drawn at for 800x600 screens.
    static constexpr QSize ClientSize = lancador::collection::mainWindowSize;

    QString BaseDir;
    QString ConfigDir;

    // The entry counters of the year tiles (slots 1, 2, 3, 5 and 6), kept for the whole run.
    inline static lancador::SelectionCounters SelectionCounters;

    QLabel* Image1 = nullptr;
    TShockwaveFlash* SWF1 = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* P1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape5 = nullptr;
    TShape* Shape6 = nullptr;
    TShockwaveFlash* SWFinf = nullptr;
    TShockwaveFlash* SWFef1 = nullptr;
    TShockwaveFlash* SwFef2 = nullptr;
    TShockwaveFlash* swftem = nullptr;
    TShockwaveFlash* swfcd = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    TShockwaveFlash* SWFsair = nullptr;
    TShockwaveFlash* SWFok = nullptr;
    QPushButton* btok = nullptr;
    QTimer* Timer1 = nullptr;

    // Shows the menu: stops the alignment timer, loads every movie and makes the controls visible.
    void SWFmostra();
    // Withdraws the menu: starts the alignment timer, hides the year tiles and unloads them and
    // the logo.
    void SWFdesativa();
    void limpavetor(int k);

    void SWFinfEnter(QObject* Sender);
    void SWFef1Enter(QObject* Sender);
    void SwFef2Enter(QObject* Sender);
    void swftemEnter(QObject* Sender);
    void swfcdEnter(QObject* Sender);
    void btokClick(QObject* Sender);
    void SWFokFSCommand(QObject* ASender, const QString& command, const QString& args);
    void SWFsairFSCommand(QObject* ASender, const QString& command, const QString& args);
    // Keeps the open child windows at this window's top-left corner.
    void Timer1Timer(QObject* Sender);

private:
    void FormCreate(QObject* Sender);
    void createComponents();
    void enterYearTile(int slot);
    void alignChild(TForm* child);
};

extern TFRMmain* FRMmain;
