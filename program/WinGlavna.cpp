/*
 * The program's main window, which loads the installation and the own company before the user can
 * open any register. Its constructor builds the menu, the buttons and the decorations, and defines
 * the "Global" and "Lokal" databases. FormCreate reads the installation record from Link.DB beside
 * the program and works out the two data folders. FormShow then reads the program settings,
 * connects and checks those folders, finishes interrupted work, and fills WBegin.PodaciPoduzeca
 * from the partner tables. Every menu item and button only calls an opener kept in
 * MainWindow.WinGlavnaOpeners, and any failure during show marks the start as failed and
 * terminates the application.
 */
#include "program/WinGlavna.h"

#include "orders/optima/UskladjenjeNaloga.h"

#include "app/data/Settings.h"
#include "app/data/Useful.h"
#include "app/data/WBegin.h"
#include "app/shell/MyDialog.h"
#include "base/Exceptions.h"
#include "base/FileIo.h"
#include "base/FileSystem.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "engine/FolderLocks.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/Application.h"
#include "fw/ui/Guard.h"
#include "fw/ui/StdCtrls.h"
#include "kit/sifra.h"
#include "program/MainPictures.h"
#include "windows/storage/WindowTypeStore.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace app {

// Program-wide state shared with the startup code: the program folder, the openers and the pointer
// to this window.
MainWindowState MainWindow;

namespace {
// Resetting the program layer puts MainWindow back to its default state, openers and window
// pointer included.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Program, [] { MainWindow = MainWindowState(); });
} // namespace

namespace {

// Added to the session in FormCreate, before any table is opened.
constexpr const char* SessionPassword = "Ka su pel 31";
// Buttons are stacked ButtonStep apart, which leaves 8 px between 40 px buttons; the third button
// (row 2) has its top at MenuTop + 120 + 96.
constexpr int ButtonLeft = 90, ButtonTop = 120, ButtonWidth = 300, ButtonHeight = 40, ButtonStep = 48;

// Lowers ASCII letters only; the cast to unsigned char keeps bytes above 127 out of std::tolower's
// undefined range, and those bytes pass through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The data folder of that name beside the program, an existing one found whatever its case; with a
// trailing "/".
std::string DataFolder(const std::filesystem::path& program, const std::string& name) {
    // Failures while probing or listing only leave the name as given, so a folder that can't be
    // found still yields program/name and ConnectDatabase reports it.
    std::error_code error;
    std::filesystem::path found = program / name;
    if (!std::filesystem::is_directory(found, error)) {
        // Compares the lowered entry name with name as given, so callers must pass it in lower
        // case; a folder called "Global" then matches "global".
        for (const auto& entry : std::filesystem::directory_iterator(program, error)) {
            if (entry.is_directory(error) && Lower(entry.path().filename().string()) == name) {
                found = entry.path();
                break;
            }
        }
    }
    // The trailing "/" lets callers append file names directly, as DataFolderFault does with the
    // probe and register names.
    return found.string() + "/";
}

// A data folder is never made here: a missing one means a folder moved or not restored, and working on
// an empty database in its place would look like lost data.
void ConnectDatabase(fw::TDatabase& db, const std::string& folder) {
    std::filesystem::path path(folder);
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        throw base::Exception("Nema mape podataka " + path.string());
    // Reconnecting first closes the database, so the new PATH is applied to a closed database.
    if (db.Connected()) db.Close();
    db.SetParam("PATH", path.string());
    db.Open();
}

// Whether the system limits the size of the files this process may write (ulimit -f).
bool FileSizeLimited() {
    // If getrlimit itself fails, the size is treated as unlimited.
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// An exceeded disk quota gets the same message as a full disk.
bool DiskFull(int error) {
    return error == ENOSPC || error == EDQUOT;
}

std::string FolderMessage(const std::string& folder, int error) {
    const std::string name = std::filesystem::path(folder).lexically_normal().string();
    if (DiskFull(error))
        return "Na disku nema mjesta za podatke programa u mapi:\r\n" + name +
               "\r\n\r\nOslobodite mjesto na disku pa ponovno pokrenite program.";
    if (error == EACCES || error == EPERM || error == EROFS)
        return "Program ne smije pisati u mapu podataka:\r\n" + name +
               "\r\n\r\nMapa ili disk su samo za čitanje, ili korisnik nema prava pisanja u nju.";
    if (error == EFBIG)
        return "Program ne može pisati u mapu podataka:\r\n" + name +
               "\r\n\r\nSustav mu postavlja ograničenje veličine datoteke, manje od tablica koje piše. "
               "Uklonite ograničenje pa ponovno pokrenite program.";
    // For any other errno, the system's text and the number are shown.
    return "Program ne može pisati u mapu podataka:\r\n" + name + "\r\n\r\n(" + base::ErrnoText(error) +
           ", greška sustava " + std::to_string(error) + ")";
}

// Why the program cannot work in the data folder, or nothing: it must be able to make, write and sync a
// file there (the register of open tables is written at every open), and to write the register itself.
std::string DataFolderFault(const std::string& folder) {
    base::FileSystem& fs = base::Fs();
    // The process id in the name keeps two stations that start at once on a shared folder from
    // using the same probe; O_EXCL makes a leftover probe of that name fail the check.
    const std::string probe = folder + ".plom-proba-" + std::to_string(getpid());
    const int fd = fs.Open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return FolderMessage(folder, errno);
    // A few blocks, synced: a full disk may take the name and refuse the data only when it reaches it.
    const std::string block(16384, '\0');
    int error = 0;
    // Cleared so that a short write that sets no errno is told apart from one that does.
    errno = 0;
    const ssize_t written = fs.Write(fd, block.data(), block.size());
    if (written < 0) {
        error = errno;
    } else if (written != static_cast<ssize_t>(block.size())) {
        // A short write tells no cause: the rest is written for it (a file-size limit refuses it).
        errno = 0;
        const ssize_t rest =
            fs.Write(fd, block.data() + written, block.size() - static_cast<std::size_t>(written));
        // Example: 4096 of 16384 bytes written; the second write of the remaining 12288 either
        // fails with errno, which is reported, or fails silently, which is read as EFBIG when a
        // file-size limit is set and as ENOSPC otherwise.
        error = rest < 0 && errno != 0 ? errno : FileSizeLimited() ? EFBIG : ENOSPC;
    } else if (fs.Sync(fd) != 0) {
        error = errno;
    }
    // The probe is closed and removed on every path, before any message is returned.
    fs.Close(fd);
    fs.Unlink(probe.c_str());
    if (error) return FolderMessage(folder, error);
    // Only registers that already exist are checked, and a missing one is skipped.
    for (const char* name : {"OPEN.DB", "OPEN.PX"}) {
        const std::string file = folder + name;
        std::error_code missing;
        if (!std::filesystem::exists(file, missing)) continue;
        if (std::filesystem::is_directory(file, missing))
            return "U mapi podataka:\r\n" + std::filesystem::path(folder).lexically_normal().string() +
                   "\r\n\r\n\"" + std::string(name) +
                   "\" je mapa, a ne datoteka. Program u tu tablicu upisuje otvorene tablice: "
                   "premjestite mapu \"" +
                   name + "\" drugamo.";
        // Opened for writing without O_CREAT or O_TRUNC, so the register's contents stay as they
        // were; the descriptor is closed right away.
        const int reg = fs.Open(file.c_str(), O_WRONLY, 0);
        if (reg < 0) {
            const int e = errno;
            if (e == EACCES || e == EPERM || e == EROFS)
                return "Tablica \"" + std::string(name) + "\" je samo za čitanje u mapi podataka:\r\n" +
                       std::filesystem::path(folder).lexically_normal().string() +
                       "\r\n\r\nProgram u nju upisuje otvorene tablice: dopustite pisanje u nju.";
            return FolderMessage(folder, e);
        }
        fs.Close(reg);
    }
    return {};
}

// Field text cut to the capacity of its target field; Number narrows the field's integer to 32
// bits.
std::string Text(fw::TTable& t, const char* field, std::size_t capacity) {
    return base::CutChars(t.FieldByName(field).AsString(), capacity);
}
std::int32_t Number(fw::TTable& t, const char* field) {
    return static_cast<std::int32_t>(t.FieldByName(field).AsInteger());
}

} // namespace

TWinGlavna::TWinGlavna(fw::Component* owner) : kit::TMyForm(owner) {
    SetName("WinGlavna");
    SetCaption("Lumeno");
    SetBorderStyle(fw::BorderStyle::bsDialog);
    KeyPreview = true;

    // Both databases belong to this window; the tables below refer to them by the names set in the
    // loop.
    Global = std::make_unique<fw::TDatabase>(&fw::Session());
    Local = std::make_unique<fw::TDatabase>(&fw::Session());
    for (auto [db, name] : {std::pair{Global.get(), "Global"}, std::pair{Local.get(), "Lokal"}}) {
        db->SetDatabaseName(name);
        db->DriverName = "STANDARD";
        // Each database holds a connection only while a table uses it.
        db->KeepConnection = false;
        db->Params = {"DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"};
    }

    BuildMenu();
    // The menu bar takes the top strip of the window: the rest is laid out below it, in a box that keeps
    // its size and grows by the bar's height.
    MenuTop = MainMenu1->Height();
    // Example: with a 22 px menu bar the window is fixed at 480 × 390.
    setFixedSize(480, 368 + MenuTop);
    CentreOnScreen();
    BuildDecorations();
    BuildButtons();
    // Reads the openers at this point, so they must be filled before the window is created, as
    // RunProgram does through InitializeUnits.
    EnableOpeners();

    // SIF_PART.DB in the local folder, searched by Sifra; it is opened only inside FindOwnCompany.
    tSifPart = new kit::TMyTable(this);
    tSifPart->SetName("tSifPart");
    tSifPart->SetDatabaseName("Lokal");
    tSifPart->SetTableName("SIF_PART.DB");
    tSifPart->SetIndexFieldNames("Sifra");
    tSifPart->AutoOpen = false;
    // PARTNER.DB in the global folder, searched by Code; it is likewise opened only inside
    // FindOwnCompany.
    tPartner = new kit::TMyTable(this);
    tPartner->SetName("tPartner");
    tPartner->SetDatabaseName("Global");
    tPartner->SetTableName("PARTNER.DB");
    tPartner->SetIndexFieldNames("Code");
    tPartner->AutoOpen = false;

    fw::Form::OnCreate = [this](fw::Component& s) { FormCreate(s); };
    kit::TMyForm::OnShow = [this](fw::Component& s) { FormShow(s); };
    kit::TMyForm::OnKeyDown = [this](fw::Component& s, std::uint16_t& key, fw::Shift shift) {
        FormKeyDown(s, key, shift);
    };
}

// Close errors are swallowed because a destructor must not throw.
TWinGlavna::~TWinGlavna() {
    // The tables go before the databases they were opened through.
    for (kit::TMyTable* t : {tSifPart, tPartner}) {
        try {
            t->Close();
        } catch (const std::exception&) {
        }
    }
    Global.reset();
    Local.reset();
    // Clears the shared pointer only while it still names this window.
    if (MainWindow.WinGlavna == this) MainWindow.WinGlavna = nullptr;
}

void TWinGlavna::BuildMenu() {
    MainMenu1 = new fw::MainMenu(this, this);
    MainMenu1->SetName("MainMenu1");
    mSifarnik = &MainMenu1->Add("&Šifarnik", "mSifarnik");
    // Binds a member handler to a new item under "Šifarnik" and returns the item so its state can
    // be set later.
    auto item = [this](const char* caption, const char* name, void (TWinGlavna::*handler)(fw::Component&)) {
        fw::MenuItem& m = mSifarnik->Add(caption, name);
        m.OnClick = [this, handler](fw::Component& s) { (this->*handler)(s); };
        return &m;
    };
    mArtikli = item("&Artikala", "mArtikli", &TWinGlavna::mArtikliClick);
    mSistem = item("&Sistema", "mSistem", &TWinGlavna::mSistemClick);
    mGrupa = item("&Grupa", "mGrupa", &TWinGlavna::mGrupaClick);
    mBoje = item("Boja", "mBoje", &TWinGlavna::mBojeClick);
    mSifarnik->Add("-");
    mParametriArtikala =
        item("Parametri Artikala", "mParametriArtikala", &TWinGlavna::ParametriArtikalaClick);
    mP_Naloga = item("&Nalozi", "mP_Naloga", &TWinGlavna::mP_NalogaClick);
    // Stays hidden until FormKeyDown accepts the work-order password.
    mP_Naloga->SetVisible(false);
    mP_Tipova = item("&Tipovi prozora", "mP_Tipova", &TWinGlavna::mP_TipovaClick);
    mSifarnik->Add("-");
    mArhiva = item("&Arhiva", "mArhiva", &TWinGlavna::mArhivaClick);
    mSifarnik->Add("-");
    O1 = item("&O programu...", "O1", &TWinGlavna::O1Click);
}

void TWinGlavna::BuildDecorations() {
    pNaslov = new fw::Panel(this, this);
    pNaslov->SetName("pNaslov");
    pNaslov->SetBevelOuter(fw::BevelCut::bvNone);
    // Placed below the menu bar, full width; the title label fills it.
    pNaslov->SetBounds(0, MenuTop, 480, 31);
    Backdrop1 = new controls::TBackdrop(pNaslov, this);
    Backdrop1->SetName("Backdrop1");
    Backdrop1->SetDirection(controls::TDirection::bdHorzIn);
    lNaslov = new controls::TRotate3DLabel(pNaslov, this);
    lNaslov->SetName("lNaslov");
    lNaslov->SetFont("Arial CE", 16, true);
    lNaslov->SetFontColor(fw::clYellow);
    lNaslov->SetCaption("Lumeno");
    lNaslov->SetAlign(fw::Align::alClient);

    Sat = new controls::TPlClock(this, this);
    Sat->SetName("Sat");
    Sat->SetBounds(400, MenuTop + 42, 64, 64);
    Sat->SetBorderWidth(2);
    Sat->SetBorderStyle(controls::TPanelBorder::bsSingle);
    Sat->SetCtl3D(true);
    Sat->SetDotsColor(fw::clBlue);
    Sat->SetShowMode(controls::TShowClock::scAnalog);
    Sat->SetLeadingZero(false);
    Sat->SetFontHeight(-5);
    Sat->SetAutoSize(true);

    Image1 = new fw::Image(this, this);
    Image1->SetName("Image1");
    Image1->SetBounds(16, MenuTop + 42, 64, 64);
    Image1->SetPicture(WindowPicture(64));

    PlTrayIcon1 = new controls::TPlTrayIcon(this);
    PlTrayIcon1->SetName("PlTrayIcon1");
    PlTrayIcon1->Icon().SetPixmap(WindowPicture(32));
}

void TWinGlavna::BuildButtons() {
    // Captured by reference and advanced on each call, so call order fixes the vertical order; the
    // hidden bNalozi still takes row 2.
    int row = 0;
    auto button = [&](const char* name, const char* caption, void (TWinGlavna::*handler)(fw::Component&)) {
        auto* b = new kit::TMyBitBtn(this, this);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetFont("Arial", 11, true);
        b->SetBounds(ButtonLeft, MenuTop + ButtonTop + row++ * ButtonStep, ButtonWidth, ButtonHeight);
        // All buttons share the same focus handler, which moves the highlight.
        b->OnEnter = [this](fw::Component& s) { bParArtEnter(s); };
        b->OnClick = [this, handler](fw::Component& s) { (this->*handler)(s); };
        return b;
    };
    bParArt = button("bParArt", "&Param. Artikala", &TWinGlavna::ParametriArtikalaClick);
    bSifArt = button("bSifArt", "&Šifarnik Artikala", &TWinGlavna::mArtikliClick);
    bNalozi = button("bNalozi", "Radni &Nalozi", &TWinGlavna::mP_NalogaClick);
    bNalozi->SetVisible(false);
    bTipovi = button("bTipovi", "Tipovi prozora", &TWinGlavna::mP_TipovaClick);
    bSifSis = button("bSifSis", "Šifarnik &Sistema", &TWinGlavna::mSistemClick);
}

// An item or button with no opener behind it is disabled; mGrupa, mBoje and O1 have only a menu
// item.
void TWinGlavna::EnableOpeners() {
    const MainWindowOpeners& o = MainWindow.WinGlavnaOpeners;
    mArtikli->SetEnabled(bool(o.Artikli));
    bSifArt->SetEnabled(bool(o.Artikli));
    mSistem->SetEnabled(bool(o.Sistemi));
    bSifSis->SetEnabled(bool(o.Sistemi));
    mGrupa->SetEnabled(bool(o.GrupeArtikala));
    mBoje->SetEnabled(bool(o.Boje));
    mParametriArtikala->SetEnabled(bool(o.ParametriArtikala));
    bParArt->SetEnabled(bool(o.ParametriArtikala));
    mP_Naloga->SetEnabled(bool(o.RadniNalozi));
    bNalozi->SetEnabled(bool(o.RadniNalozi));
    mP_Tipova->SetEnabled(bool(o.Tipovi));
    bTipovi->SetEnabled(bool(o.Tipovi));
    mArhiva->SetEnabled(bool(o.Arhiviranje));
    O1->SetEnabled(bool(o.OProgramu));
}

// ------------------------------------------------------------------------------------------- events

void TWinGlavna::FormCreate(fw::Component&) {
    // The program sets these two before anything reads them; it always works multi-user.
    Settings.CommonSettings.Safety.AutoCheck = false;
    DBMine.MultiUser = true;
    fw::Session().AddPassword(SessionPassword);
    // Set by InitializeUnits before the window is created.
    const std::filesystem::path program = MainWindow.ProgramFolderPath;
    {
        fw::TTable tLink;
        tLink.SetDatabaseName(program.string());
        tLink.SetTableName("Link.DB");
        bool empty = false;
        try {
            tLink.Open();
            tLink.First();
            empty = tLink.Eof();
        } catch (const std::exception& e) {
            // A missing or unreadable Link.DB ends the start with the reason and the folder.
            throw base::Exception("Greška: ne mogu pročitati instalacijski zapis \"Link.DB\" u mapi " +
                                  program.string() + "\r\n\r\n" + e.what());
        }
        // Without its installation record the program knows neither its company nor its captions: it ends
        // here, before any data folder is touched.
        if (empty)
            throw base::Exception("Greška: u \"Link.DB\" u mapi " + program.string() +
                                  " nema instalacijskog zapisa!!!\r\n\r\nKontaktirajte autora!!!");
        try {
            // Each value is cut to its width: 30, 50, 1 and 40 characters.
            WBegin.PodaciInstalacije.Opis = Text(tLink, "Opis", 30);
            WBegin.PodaciInstalacije.Mjesto = Text(tLink, "Mjesto", 50);
            WBegin.PodaciInstalacije.Vrsta = Text(tLink, "Vrsta", 1);
            WBegin.PodaciInstalacije.Sifra = Text(tLink, "Sifra", 40);
        } catch (const std::exception& e) {
            throw base::Exception("Greška: ne mogu pročitati instalacijski zapis \"Link.DB\" u mapi " +
                                  program.string() + "\r\n\r\n" + e.what());
        }
        // Closed explicitly; the table itself goes at the end of the block.
        tLink.Close();
    }
    // Looked up beside the program without regard to case, each with a trailing "/".
    WBegin.GlobalFolder = DataFolder(program, "global");
    WBegin.LokalFolder = DataFolder(program, "lokal");
    // Both start empty on every run.
    kit::Sifra.WorkOrderPassword.clear();
    WBegin.LinkFolder.clear();
}

// Returns false after it has asked the application to terminate, and the caller must then stop.
bool TWinGlavna::SetDataFolders() {
    try {
        ConnectDatabase(*Global, WBegin.GlobalFolder);
        ConnectDatabase(*Local, WBegin.LokalFolder);
    } catch (const std::exception&) {
        // The program ends here, before any table of the wrong folders is opened.
        badParameters_ = true;
        // badParameters_ makes later shows of the window do nothing.
        startFailed_ = true;
        ShowInfo(BadParametersText);
        fw::Application::Instance().Terminate();
        return false;
    }
    // Only the first folder with a fault is reported.
    for (const std::string& folder : {WBegin.GlobalFolder, WBegin.LokalFolder}) {
        std::string fault = DataFolderFault(folder);
        // Several stations keep out of each other's way only through locks that reach them all.
        if (fault.empty())
            fault = engine::FolderLocksRefusal(folder, Settings.PostavkePrograma.JednoRacunalo);
        if (fault.empty()) continue;
        startFailed_ = true;
        ShowInfo(fault);
        fw::Application::Instance().Terminate();
        return false;
    }
    // Saves a station left begun are finished (or undone) before any form or run reads a type.
    fw::Guarded([] { windows::DovrsiZapoceteZamjene(); });
    // An order's delete or an item's post that the end of a program cut short is finished.
    fw::Guarded([] { orders::DovrsiPrekinutePromjene(); });
    return true;
}

void TWinGlavna::FindOwnCompany() {
    // The installation's Sifra, trimmed, is the key into SIF_PART.DB, whose row gives the partner
    // number.
    const std::string key = TrimBlanks(WBegin.PodaciInstalacije.Sifra);
    TPodaciPoduzeca& p = WBegin.PodaciPoduzeca;
    bool found = false;
    tSifPart->Open();
    // Reset first, so a missing row leaves OwnPartner at 0; the start still goes on after the
    // message.
    p.OwnPartner = 0;
    if (tSifPart->FindKey({engine::Value::Text(key)})) {
        p.OwnPartner = Number(*tSifPart, "Partner");
        found = true;
    } else {
        ShowInfo("Nema šifre partnera: \r\n" + key + " !!!");
    }
    tSifPart->Close();
    // Without the installation's row there is no partner number to look up.
    if (!found) return;
    tPartner->Open();
    // The partner number is looked up by Code in PARTNER.DB.
    if (!tPartner->FindKey({engine::Value::Int(p.OwnPartner)})) {
        ShowInfo("Nema partnera:\r\n" + key + " !!!");
        tPartner->Close();
        return;
    }
    fw::TTable& t = *tPartner;
    p.Sifra = Text(t, "Sifra", 40);
    // Splits Naziv into short name, legal form and full name.
    SplitCompanyName(t.FieldByName("Naziv").AsString(), p.NazivKratki, p.PravniOblik, p.NazivPuni);
    p.Mjesto = Text(t, "Mjesto", 80);
    p.UlicaBroj = Text(t, "UlicaBroj", 80);
    p.Zemlja = Number(t, "Zemlja");
    p.Valuta = Number(t, "Valuta");
    p.Jezik = Number(t, "Jezik");
    p.ZiroRN = Number(t, "ZiroRN");
    p.Telefon = Text(t, "Telefon", 20);
    p.Telefax = Text(t, "Telefax", 20);
    p.Modem = Text(t, "Modem", 20);
    p.KontaktOsoba = Text(t, "KontaktOsoba", 40);
    p.Banka = Number(t, "Banka");
    p.InoBanka = Number(t, "InoBanka");
    // Sets a precision of 2 once the company is loaded.
    SetRoundingPrecision1(2);
    tPartner->Close();
}

void TWinGlavna::FormShow(fw::Component&) {
    // After a failed connect the start has already been ended.
    if (badParameters_) return;
    // First: whether the data folders may be shared with other stations is a setting of the program's.
    std::string description;
    // Must come before SetDataFolders, whose lock check depends on these settings.
    ReadProgramSettings(description, MainWindow.ProgramFolderPath);
    if (!SetDataFolders()) return;
    Settings.CommonSettings.Resources.LoadMode = LoadModeModalKept;
    try {
        FindOwnCompany();
    } catch (const std::exception& e) {
        // Either table may still be open when the lookup throws; close errors are ignored so the
        // original error is the one shown.
        for (kit::TMyTable* t : {tSifPart, tPartner}) {
            try {
                t->Close();
            } catch (const std::exception&) {
            }
        }
        if (!base::IsSilent(e))
            ShowInfo(std::string("Greška: tablice tvrtke se ne mogu otvoriti.\r\n\r\n") + e.what());
        startFailed_ = true;
        fw::Application::Instance().Terminate();
        return;
    }
    // The button becomes visible only after a successful start, while the menu item still waits
    // for the password.
    bNalozi->SetVisible(true);
    if (!WBegin.PodaciInstalacije.Opis.empty())
        SetCaption(base::CutChars("Lumeno -  " + WBegin.PodaciInstalacije.Opis, 48));
    // Starting point for the highlight kept by bParArtEnter.
    LastFocusedButton = ActiveControl();
}

void TWinGlavna::FormKeyDown(fw::Component&, std::uint16_t& key, fw::Shift shift) {
    // Only Ctrl+Alt+S with no other modifier opens the password prompt.
    if (shift != (fw::ssCtrl | fw::ssAlt) || key != 'S') return;
    const auto& ask = MainWindow.WinGlavnaOpeners.AskWorkOrderPassword;
    // A missing prompt or a refused password changes nothing.
    if (ask && ask()) {
        mP_Naloga->SetVisible(true);
        bNalozi->SetVisible(true);
        bNalozi->SetFocus();
    }
}

// The entered button turns blue and the one focused before goes back to the window text colour.
void TWinGlavna::bParArtEnter(fw::Component& sender) {
    if (auto* entered = dynamic_cast<fw::Control*>(&sender)) entered->SetFontColor(fw::clBlue);
    if (auto* last = dynamic_cast<kit::TMyBitBtn*>(LastFocusedButton); last && last != &sender)
        last->SetFontColor(fw::clWindowText);
    LastFocusedButton = ActiveControl();
}

// ------------------------------------------------------------------------------------------- menu

void TWinGlavna::mArtikliClick(fw::Component&) {
    // Each menu click calls its opener only if one is set, passing this window as the sender.
    if (MainWindow.WinGlavnaOpeners.Artikli) MainWindow.WinGlavnaOpeners.Artikli(this);
}
void TWinGlavna::mSistemClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.Sistemi) MainWindow.WinGlavnaOpeners.Sistemi(this);
}
void TWinGlavna::mGrupaClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.GrupeArtikala) MainWindow.WinGlavnaOpeners.GrupeArtikala(this);
}
void TWinGlavna::mBojeClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.Boje) MainWindow.WinGlavnaOpeners.Boje(this);
}
void TWinGlavna::ParametriArtikalaClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.ParametriArtikala) MainWindow.WinGlavnaOpeners.ParametriArtikala(this);
}
void TWinGlavna::mP_NalogaClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.RadniNalozi) MainWindow.WinGlavnaOpeners.RadniNalozi(this);
}
void TWinGlavna::mP_TipovaClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.Tipovi) MainWindow.WinGlavnaOpeners.Tipovi(this);
}
void TWinGlavna::mArhivaClick(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.Arhiviranje) MainWindow.WinGlavnaOpeners.Arhiviranje(this);
}
void TWinGlavna::O1Click(fw::Component&) {
    if (MainWindow.WinGlavnaOpeners.OProgramu) MainWindow.WinGlavnaOpeners.OProgramu(this);
}

} // namespace app
