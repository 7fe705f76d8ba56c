#pragma once

#include "catalogue/activitylauncher.h"
#include "catalogue/catalogue.h"
#include "classlib/tform.h"

class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class TShape;
class TShockwaveFlash;

namespace lancador {
class DataGrid;
class DataSet;
class DataSetModel;
} // namespace lancador

// The activity list: the activities of the chosen year and discipline, quizzes ("Tamboli") or
// lessons ("Corvesa"), in a grid with a search box. A double-click starts a program activity or
// plays a movie activity in the player. The discipline menu opens it modally; the back movie
// closes it.
class TFRMAtividades : public TForm {
    Q_OBJECT

public:
    explicit TFRMAtividades(QWidget* owner = nullptr);
    ~TFRMAtividades() override;

    QLabel* Image1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label3 = nullptr;
    TShockwaveFlash* SWF1 = nullptr;
    TShockwaveFlash* SWFsair = nullptr;
    QFrame* P1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TShape* Shape1 = nullptr;
    QLabel* lser = nullptr;
    lancador::DataGrid* DBGrid1 = nullptr;
    QRadioButton* r2 = nullptr;
    QRadioButton* r1 = nullptr;
    QLineEdit* e1 = nullptr;
    lancador::DataSet* cdxtb = nullptr;
    lancador::DataSetModel* DataSource1 = nullptr;

    // How program activities are started on this system (tests describe another one).
    lancador::ProgramHost programHost = lancador::ProgramHost::current();

    // Loads and shows the logo and the back movie.
    void SWFmostra();
    // Opens the player with the movie at `path`, or changes the movie of the open player. Returns
    // when the player it opened has closed, at once when one was open already.
    void Carregar_animacao(const QString& path);

    void r1Click(QObject* Sender);
    void r2Click(QObject* Sender);
    void e1Change(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    void SWFsairFSCommand(QObject* ASender, const QString& command, const QString& args);

private:
    void createComponents();
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void runQuery(lancador::ActivityKind kind, lancador::FilterBuilder builder);
    void startProgramActivity();
};

extern TFRMAtividades* FRMAtividades;
