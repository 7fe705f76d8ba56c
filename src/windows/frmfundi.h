#pragma once

#include "classlib/tform.h"
#include "core/collection.h"
#include "core/selectioncounters.h"

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class TShape;
class TShockwaveFlash;

// The discipline menu: the disciplines of the chosen year as movie tiles (no English in years 1
// and 2). Confirming one records it in CurrentDiscipline and opens the activity list modally; the
// back movie closes the menu and brings the year tiles back. The form's background is the
// transparent colour key, so only the panel and the movies are seen over the year menu.
class TFRMfundI : public TForm {
    Q_OBJECT

public:
    explicit TFRMfundI(QWidget* owner = nullptr);
    ~TFRMfundI() override;

    static constexpr int keyColor = 4259584;

    // The entry counters of the six tiles, kept for the whole run.
    inline static lancador::SelectionCounters SelectionCounters;

    QFrame* P1 = nullptr;
    TShockwaveFlash* SWFmat = nullptr;
    TShockwaveFlash* Swfesso = nullptr;
    TShockwaveFlash* SwFport = nullptr;
    TShockwaveFlash* SwFing = nullptr;
    TShockwaveFlash* SwFcie = nullptr;
    TShockwaveFlash* SwFinf = nullptr;
    TShape* Shape1 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape3 = nullptr;
    TShape* Shape4 = nullptr;
    TShape* Shape5 = nullptr;
    TShape* Shape6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* L4 = nullptr;
    QLabel* L5 = nullptr;
    QLabel* L6 = nullptr;
    TShockwaveFlash* SWFvoltar = nullptr;
    TShockwaveFlash* SWFok = nullptr;
    QPushButton* btok = nullptr;
    TShockwaveFlash* SWF1 = nullptr;

    void SWFmostraF1();
    void limpavetor(int k);
    // Paints the frame of slot k red and the other five black.
    void mudacor_shp(int k);

    void SWFmatEnter(QObject* Sender);
    void SwFportEnter(QObject* Sender);
    void SwfessoEnter(QObject* Sender);
    void SwFingEnter(QObject* Sender);
    void SwFcieEnter(QObject* Sender);
    void SwFinfEnter(QObject* Sender);
    void btokClick(QObject* Sender);
    void SWFokFSCommand(QObject* ASender, const QString& command, const QString& args);
    void SWFvoltarFSCommand(QObject* ASender, const QString& command, const QString& args);

private:
    void createComponents();
    void FormCreate(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void enterDisciplineTile(int slot);
};

extern TFRMfundI* FRMfundI;
