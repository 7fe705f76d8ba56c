/*
 * Shows a list of activities, chosen by kind and search text, and starts the one that is
 * double-clicked. Queries and searches act on cdxtb, DataSource1 presents its rows and DBGrid1
 * displays them; a double-click reads the fields of cdxtb's current row and either plays a movie
 * in the player window or starts a program. The constructor builds the components first, then sets
 * the event handlers, then calls doCreate, because FormCreate needs both the controls and the data
 * set. FRMAtividades and FRMswf are shared pointers to the open windows, null when there is none.
 */
#include "windows/frmatividades.h"
#include "windows/frmswf.h"

#include "catalogue/dataset.h"
#include "classlib/application.h"
#include "classlib/art.h"
#include "classlib/delphicolor.h"
#include "classlib/tshape.h"
#include "core/collection.h"
#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmmain.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>

#include <array>

using namespace Qt::StringLiterals;
using lancador::ActivityKind;
using lancador::FilterBuilder;

TFRMAtividades* FRMAtividades = nullptr;

namespace {

// Sized in pixels rather than points, so the text keeps its fit to the fixed pixel geometry at any
// screen resolution.
QFont pixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Changes one role in a copy of the widget's present palette, so calls for different roles add up,
// as newRadio needs.
void setColor(QWidget* widget, QPalette::ColorRole role, int delphiColor) {
    QPalette palette = widget->palette();
    palette.setColor(role, lancador::colorFromDelphi(delphiColor));
    widget->setPalette(palette);
}

QLabel* newLabel(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption,
                 const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(font);
    return label;
}

TShockwaveFlash* newMovie(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* control = new TShockwaveFlash(parent);
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

QRadioButton* newRadio(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption,
                       int background) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    radio->setGeometry(geometry);
    radio->setFont(pixelFont(u"Tahoma"_s, 16, true));
    // Buttons fill with their button colour unless told otherwise; these fill with the window colour.
    radio->setBackgroundRole(QPalette::Window);
    radio->setAutoFillBackground(true);
    setColor(radio, QPalette::Window, background);
    // Both text roles are set, so the caption is red whichever of them the style draws it with.
    setColor(radio, QPalette::WindowText, lancador::colors::red);
    setColor(radio, QPalette::ButtonText, lancador::colors::red);
    return radio;
}

// Read from the main window at each call; without one both strings are empty and paths built on
// them lose their root.
lancador::CollectionFolders folders() {
    if (!FRMmain)
        return {};
    return {FRMmain->BaseDir, FRMmain->ConfigDir};
}

} // namespace

TFRMAtividades::TFRMAtividades(QWidget* owner)
    : TForm(owner) {
    setObjectName(u"FRMAtividades"_s);
    setClientSize(790, 536);
    setBorderStyle(bsDialog);
    setPosition(poMainFormCenter);
    setWindowTitle(u"Atividades"_s);
    setWindowIcon(lancador::art::windowIcon());
    setFont(pixelFont(u"MS Sans Serif"_s, 11, false));
    createComponents();

    OnCreate = [this](QObject* Sender) {
        FormCreate(Sender);
    };
    OnClose = [this](QObject* Sender, TCloseAction& Action) {
        FormClose(Sender, Action);
    };
    doCreate();
    // The player is the window this form opens next. Carregar_animacao makes the same call again
    // after the player has closed.
    lancador::MovieEngine::setNextWindowMovies(lancador::collection::playerMovies());
}

TFRMAtividades::~TFRMAtividades() {
    // Covers a window destroyed without being closed; the test spares a pointer that already names
    // another window.
    if (FRMAtividades == this)
        FRMAtividades = nullptr;
}

void TFRMAtividades::createComponents() {
    // Pictures and labels first: they lie under every window control.
    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(0, 0, 790, 536);
    Image1->setPixmap(QPixmap::fromImage(lancador::art::listBackground(Image1->size(), devicePixelRatioF())));

    Label7 = newLabel(this, u"Label7"_s, QRect(224, 95, 322, 24), u"Varnolia - Tecnologia e Educação"_s,
                      pixelFont(u"Arial Black"_s, 17, true));
    setColor(Label7, QPalette::WindowText, 8404992);
    Label3 = newLabel(this, u"Label3"_s, QRect(564, 46, 79, 20), u"Pesquisa:"_s,
                      pixelFont(u"MS Sans Serif"_s, 16, true));

    SWF1 = newMovie(this, u"SWF1"_s, QRect(339, 11, 121, 69));
    SWFsair = newMovie(this, u"SWFsair"_s, QRect(644, 486, 48, 23));

    P1 = new QFrame(this);
    P1->setObjectName(u"P1"_s);
    P1->setGeometry(54, 117, 688, 333);
    P1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P1->setLineWidth(1);
    P1->setContentsMargins(2, 2, 2, 2);
    P1->setAutoFillBackground(true);

    ScrollBox1 = new QScrollArea(P1);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    ScrollBox1->setGeometry(3, 3, 682, 327);
    ScrollBox1->setFrameStyle(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    // Created without a parent because setWidget hands it to ScrollBox1, which then keeps it as
    // large as its viewport: 682 by 327, room enough for Shape1, which ends at 677 by 320.
    auto* contents = new QWidget;
    contents->setObjectName(u"ScrollBox1Client"_s);
    ScrollBox1->setWidget(contents);

    Shape1 = new TShape(contents);
    Shape1->setObjectName(u"Shape1"_s);
    Shape1->setGeometry(16, 3, 661, 317);
    Shape1->setPenWidth(4);
    Shape1->setPenColor(lancador::colors::black);

    lser = newLabel(contents, u"lser"_s, QRect(192, 10, 265, 20), QString(),
                    pixelFont(u"MS Sans Serif"_s, 13, false));
    lser->setAlignment(Qt::AlignCenter);
    lser->setAutoFillBackground(true);
    setColor(lser, QPalette::Window, 0xffffff);
    setColor(lser, QPalette::WindowText, 10485760);

    cdxtb = new lancador::DataSet(u"cdxtb"_s, this);
    DataSource1 = new lancador::DataSetModel(cdxtb, this);
    DataSource1->setObjectName(u"DataSource1"_s);

    // A child of the form, not of ScrollBox1: its position is in form coordinates, it does not
    // scroll with the panel, and it lies over P1 because it is created later.
    DBGrid1 = new lancador::DataGrid(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setGeometry(88, 148, 617, 273);
    // The fonts come before setDataSetModel, which takes the row height from the grid's font once
    // and would miss a later change.
    DBGrid1->setFont(pixelFont(u"MS Sans Serif"_s, 13, false));
    DBGrid1->horizontalHeader()->setFont(pixelFont(u"MS Sans Serif"_s, 11, false));
    DBGrid1->verticalHeader()->setFont(pixelFont(u"MS Sans Serif"_s, 11, false));
    DBGrid1->setDataSetModel(DataSource1);
    // Codigo and Categoria take their fields' display widths.
    DBGrid1->setColumnWidths({0, 103, 331, 0});

    r2 = newRadio(this, u"r2"_s, QRect(60, 47, 113, 17), u"Tamboli"_s, 14540032);
    // Checked before the toggled handlers are connected, so no query runs here; FormCreate runs
    // the first one. Sharing a parent makes r1 and r2 exclude each other.
    r2->setChecked(true);
    r1 = newRadio(this, u"r1"_s, QRect(61, 73, 107, 17), u"Corvesa"_s, 13289984);

    e1 = new QLineEdit(this);
    e1->setObjectName(u"e1"_s);
    e1->setGeometry(560, 66, 201, 21);

    // Each call puts its second widget straight after its first, so the chain has to be built from
    // front to back.
    setTabOrder(SWF1, SWFsair);
    setTabOrder(SWFsair, DBGrid1);
    setTabOrder(DBGrid1, r2);
    setTabOrder(r2, r1);
    setTabOrder(r1, e1);

    // Through the event queue, as the menus do: the handler must not run inside the engine's callback.
    connect(SWFsair, &TShockwaveFlash::OnFSCommand, this, &TFRMAtividades::SWFsairFSCommand, Qt::QueuedConnection);
    // A radio button's handler runs when it becomes checked, by a click or from the keyboard.
    connect(r1, &QRadioButton::toggled, this, [this](bool checked) {
        // A switch toggles both buttons, one off and one on; the test lets a single query run.
        if (checked)
            r1Click(r1);
    });
    connect(r2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            r2Click(r2);
    });
    connect(e1, &QLineEdit::textChanged, this, [this] { e1Change(e1); });
    // The signal also comes from the title row and the indicator column, so the handler goes by
    // the current row, not by the place clicked.
    connect(DBGrid1, &lancador::DataGrid::doubleClickedAnywhere, this, [this] { DBGrid1DblClick(DBGrid1); });
}

void TFRMAtividades::FormCreate(QObject*) {
    SWFmostra();

    if (const QString caption = lancador::collection::yearCaption(CurrentSerie); !caption.isEmpty())
        setWindowTitle(u"Atividades - "_s + caption);

    // At most one of the two tests holds, and with r2 preset the list opens with the quizzes.
    if (r1->isChecked())
        runQuery(ActivityKind::Lessons, FilterBuilder::FormCreate);
    if (r2->isChecked())
        runQuery(ActivityKind::Quizzes, FilterBuilder::FormCreate);
}

void TFRMAtividades::SWFmostra() {
    const QString configDir = folders().configDir;
    SWF1->setMovie(configDir + lancador::collection::logoMovie());
    SWFsair->setMovie(configDir + lancador::collection::backMovie());
    SWF1->setVisible(true);
    SWFsair->setVisible(true);
}

// Collects folders, CurrentSerie and CurrentDiscipline afresh at each call, so a change to them
// shows at the next query. The builder tells the opening query from those made by the radio
// buttons. An empty result means success; otherwise it holds the error text to show.
void TFRMAtividades::runQuery(ActivityKind kind, FilterBuilder builder) {
    lancador::CatalogueQuery query;
    query.folders = folders();
    query.currentSerie = CurrentSerie;
    query.currentDiscipline = CurrentDiscipline;
    query.kind = kind;
    query.builder = builder;
    if (const std::optional<QString> error = lancador::runCatalogueQuery(*cdxtb, query))
        Application->showException(*error);
}

void TFRMAtividades::r1Click(QObject*) {
    runQuery(ActivityKind::Lessons, FilterBuilder::RadioButton);
}

void TFRMAtividades::r2Click(QObject*) {
    runQuery(ActivityKind::Quizzes, FilterBuilder::RadioButton);
}

void TFRMAtividades::e1Change(QObject*) {
    // Runs at every change of the text, with the whole of it, on cdxtb as it stands; the catalogue
    // query is not run again.
    if (const std::optional<QString> error = lancador::runCatalogueSearch(*cdxtb, e1->text()))
        Application->showException(*error);
}

void TFRMAtividades::DBGrid1DblClick(QObject*) {
    // With no rows there is no activity to launch.
    if (cdxtb->currentRow() < 0)
        return;
    const QString executavel = cdxtb->fieldAsText(u"executavel");
    const QString caminho = cdxtb->fieldAsText(u"caminho");
    if (lancador::activityKindOfRow(executavel) == lancador::ActivityKindOfRow::Program) {
        startProgramActivity();
        return;
    }
    // Nothing is put between the two parts, so caminho has to bring its own leading separator:
    // "/games" and "/a/b.swf" give "/games/a/b.swf".
    Carregar_animacao(folders().baseDir + caminho);
}

void TFRMAtividades::startProgramActivity() {
    // A Flash projector plays its movie in the player, as a movie row does: the program itself
    // cannot run here. Any other program runs on its own and the list stays usable. When it
    // cannot start, the child is told so instead of clicking in vain.
    const QString caminho = cdxtb->fieldAsText(u"caminho");
    // Relies on DBGrid1DblClick having made sure that there is a current row. What to do is
    // settled here, before anything is started.
    const lancador::ProgramStart start = lancador::programStartFor(folders().baseDir, caminho, programHost);
    if (start.playsInPlayer()) {
        Carregar_animacao(folders().baseDir + caminho);
        return;
    }
    // An empty string means the program started; any other text is the reason, shown together with
    // the row's descricao.
    const QString failure = lancador::startProgram(start);
    if (!failure.isEmpty())
        Application->MessageBox(lancador::cannotStartMessage(cdxtb->fieldAsText(u"descricao"), failure),
                                u"Atenção"_s, TApplication::MB_OK | TApplication::MB_ICONEXCLAMATION);
}

void TFRMAtividades::SWFsairFSCommand(QObject*, const QString& command, const QString&) {
    // The match is exact, case included; other commands from the movie are ignored.
    if (command == u"Voltar"_s)
        close();
}

void TFRMAtividades::FormClose(QObject*, TCloseAction& Action) {
    Action = caFree;
    // Cleared at once rather than left to the destructor, so that nobody picks up a window that is
    // on its way out.
    FRMAtividades = nullptr;
}

// Opens the player with a movie, or changes the movie of the open one. Called by the grid's
// double-click and by the player's timer; the second call always finds the player open.
void TFRMAtividades::Carregar_animacao(const QString& path) {
    if (FRMswf) {
        // A player without its control is left as it is, and the request is dropped.
        if (FRMswf->SWF)
            FRMswf->SWF->setMovie(path);
        return;
    }
    // ShowModal returns only when the player closes, and events handled meanwhile may destroy this
    // form; the guarded pointer then turns null and the last step is skipped.
    QPointer<TFRMAtividades> self(this);
    auto* player = new TFRMswf(this);
    // Set before ShowModal, so that a call from the player's timer while it is open takes the
    // branch above instead of opening a second player.
    FRMswf = player;
    // The movie has to be set first, as the line after ShowModal is not reached until the player
    // is closed.
    player->SWF->setMovie(path);
    player->ShowModal();
    if (self)
        lancador::MovieEngine::setNextWindowMovies(lancador::collection::playerMovies());
}
