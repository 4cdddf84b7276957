/*
 * Gathers the installer's dialog pages into one modal wizard per phase and routes the engine's
 * broadcast codes to them. Each manager adds itself to a static list, and dialog components and
 * page forms take as default the first manager of their kind whose parent is the current install.
 * A phase code makes the matching manager's ShowDialogs mark it current, build a
 * TBaseFormContainer that collects that manager's registry pages, sorts them by order and runs
 * them; any end but Ok raises EAIUserAbort. During the copy, status codes open the manager's copy
 * forms once and pass each status on, and the end of the whole copy deletes them; a change-disk
 * code asks once per disk parameter.
 */
#include "setup/dialogs/DialogManager.h"

#include "base/Finally.h"
#include "fw/ui/Application.h"
#include "setup/kit/KitExceptions.h"

#include <algorithm>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace setup {

namespace {

// Every live manager, in construction order; DefaultDialogManager returns the first that matches,
// so the earlier-built manager of a kind wins.
std::vector<TDialogManager*>& Managers() {
    static std::vector<TDialogManager*> all;
    return all;
}

// Set and cleared only by CurrentManagerScope and the manager's destructor; CollectPages reads it
// through CurrentDialogManager.
TDialogManager* current = nullptr;
// When set, CurrentScreenMetrics returns its result instead of asking the primary screen.
std::function<ScreenMetrics()> screenHook;

// Null both when there is no current install and when it is not a TCustomInstall.
TCustomInstall* RunningInstall() {
    return dynamic_cast<TCustomInstall*>(CurrentInstall());
}

// The current manager for the length of a scope.
class CurrentManagerScope {
public:
    explicit CurrentManagerScope(TDialogManager* m) { current = m; }
    // Clears rather than restores, so the end of any scope leaves no manager current.
    ~CurrentManagerScope() { current = nullptr; }
    CurrentManagerScope(const CurrentManagerScope&) = delete;
    CurrentManagerScope& operator=(const CurrentManagerScope&) = delete;
};

// The form's own width and height go into PlaceOnScreen, so the form must be sized before it is
// placed.
void PlaceForm(fw::Form& form, TDorvaneDialogPosition position, int left, int top) {
    const ScreenMetrics s = CurrentScreenMetrics();
    const ScreenPlace p =
        PlaceOnScreen(position, s.Width, s.Height, form.width(), form.height(), left, top, s.CaptionHeight);
    form.move(p.Left, p.Top);
}

// Only entries naming this dialog go; entries without a dialog stay.
template <class Entry> void RemoveEntriesOf(std::vector<Entry>& list, TCustomBaseInstallDlg* dialog) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.Dialog == dialog; }),
               list.end());
}

} // namespace

QPixmap InstallTheme() {
    // The picture beside every page: a blue fall with the product's initial. Kept as an image, which may
    // outlive the application.
    static const QImage theme = [] {
        // 136 pixels wide, the width TBaseInstallForm gives its picture panel; built once, on the
        // first call.
        QImage p(136, 316, QImage::Format_RGB32);
        QPainter painter(&p);
        QLinearGradient fall(0, 0, 0, p.height());
        fall.setColorAt(0, QColor(0, 0, 160));
        fall.setColorAt(1, QColor(0, 0, 32));
        painter.fillRect(p.rect(), fall);
        painter.setPen(QColor(255, 255, 255, 200));
        QFont font = painter.font();
        font.setPixelSize(72);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(p.rect().adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop, "L");
        return p;
    }();
    return QPixmap::fromImage(theme);
}

base::Exception KitError(const std::string& format, std::initializer_list<FormatArg> args) {
    // The format is translated before the arguments go in, so a translation must keep the same
    // placeholders.
    return base::Exception(FormatText(TranslateText(format), args));
}

std::vector<PageEntry<TBaseInstallForm>>& PageFormRegistry() {
    static std::vector<PageEntry<TBaseInstallForm>> list;
    return list;
}
std::vector<PageEntry<TBaseDuringCopyForm>>& DuringCopyFormRegistry() {
    static std::vector<PageEntry<TBaseDuringCopyForm>> list;
    return list;
}
std::vector<PageEntry<TBaseChangeDiskForm>>& ChangeDiskFormRegistry() {
    static std::vector<PageEntry<TBaseChangeDiskForm>> list;
    return list;
}

// For example, index 3 in a registry of three entries raises the invalid-index message; the
// reference returned stays valid only until the registry changes.
const PageEntry<TBaseInstallForm>& PageFormEntry(int index) {
    const auto& list = PageFormRegistry();
    if (index < 0 || index >= static_cast<int>(list.size()))
        throw KitError("%d is an invalid index in the BIFList", {index});
    if (!list[static_cast<std::size_t>(index)].Make)
        throw KitError("The %d 'th entry in the BIFList is NIL", {index});
    return list[static_cast<std::size_t>(index)];
}

TDialogManager* DefaultDialogManager(TManagerType kind) {
    const InstallRoot* install = CurrentInstall();
    if (!install) return nullptr;
    // A manager with no parent, or parented to anything but the current install itself, is never a
    // default.
    for (TDialogManager* m : Managers())
        if (m->ManagerType == kind && m->Parent() &&
            dynamic_cast<const InstallRoot*>(static_cast<const PathComponent*>(m->Parent())) == install)
            return m;
    return nullptr;
}

TDialogManager* CurrentDialogManager() {
    return current;
}

ScreenMetrics CurrentScreenMetrics() {
    if (screenHook) return screenHook();
    ScreenMetrics m;
    // Without a primary screen width and height stay 0, while the caption height is still asked of
    // the style.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m.Width = screen->geometry().width();
        m.Height = screen->geometry().height();
    }
    m.CaptionHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return m;
}

void SetScreenMetricsHook(std::function<ScreenMetrics()> hook) {
    screenHook = std::move(hook);
}

bool IsWholeCopy(const TInstallContainer* sender) {
    // A null sender counts as the whole copy.
    return !sender || dynamic_cast<const TCustomInstall*>(sender) != nullptr;
}

bool AskUserAbort() {
    TCustomInstall* install = RunningInstall();
    // With no running install the answer is yes, so a cancel then ends without asking.
    return install ? install->UserAbort() : true;
}

bool SetupWindowMayClose() {
    TCustomInstall* install = RunningInstall();
    // While the install runs the window never closes here: a yes only sets the compressor's abort
    // flag and the run ends on its own.
    if (!install || !install->InstallRunning()) return true;
    if (AskUserAbort()) SharedCompressor().Abort = true;
    return false;
}

// --- TDialogManager ---

TDialogManager::TDialogManager(std::string name, TManagerType type)
    : TBroadcastReceiver(std::move(name)), ManagerType(type) {
    // Taken out again by the destructor, so the list never holds a destroyed manager.
    Managers().push_back(this);
}

TDialogManager::~TDialogManager() {
    // The copy forms are deleted first, while this manager is still whole.
    CloseCopyForms();
    // Iterates over a copy: SetDialogManager(nullptr) calls RemoveDialog, which erases from
    // dialogs_.
    for (TCustomBaseInstallDlg* d : std::vector<TCustomBaseInstallDlg*>(dialogs_))
        if (d->DialogManager() == this) d->SetDialogManager(nullptr);
    auto& all = Managers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (current == this) current = nullptr;
}

void TDialogManager::AddDialog(TCustomBaseInstallDlg* dialog) {
    if (!dialog) throw KitError("Cannot add a NIL Dialog to the Dialog Manager %s", {Name()});
    // A dialog added twice is kept once.
    if (std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end()) dialogs_.push_back(dialog);
}

void TDialogManager::RemoveDialog(TCustomBaseInstallDlg* dialog) {
    dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

void TDialogManager::ShowDialogs() {
    CurrentManagerScope scope(this);
    // The host has no owner; the unique_ptr deletes it on every exit, the abort throw included.
    std::unique_ptr<TBaseFormContainer> host(fw::CreateForm<TBaseFormContainer>(nullptr));
    host->resize(Width, Height);
    PlaceForm(*host, Position, RelativeLeftOffset, RelativeTopOffset);
    // With no pages nothing shows and nothing is raised.
    if (host->CollectPages() == 0) return;
    // Only the pages' forward road ends with Ok; any other end (the program told to end meanwhile) is the
    // user's abort, never a licence taken as accepted.
    if (host->ShowModal() != fw::mrOk) throw EAIUserAbort();
    // The main form repaints and pending events run before the install goes on behind the closed
    // wizard.
    if (fw::Form* main = fw::Application::Instance().MainForm()) main->update();
    QCoreApplication::processEvents();
}

void TDialogManager::ShowChangeDisk(TInstallContainer* file, TParameter* disk) {
    auto& list = ChangeDiskFormRegistry();
    if (list.empty()) return;
    // Only the first registered change-disk form is considered; when it belongs to another
    // manager, this one shows nothing. It is made before the parameters are checked and deleted on
    // every exit.
    std::unique_ptr<TBaseChangeDiskForm> form(list.front().Make(nullptr));
    if (form->DM != this) return;
    CurrentManagerScope scope(this);
    if (!disk)
        throw KitError("The ParameterObject is Nil in the TDialogManager. Cannot show the change disk form");
    if (!dynamic_cast<TCustomInstallFile*>(file))
        throw base::Exception("TChangeDiskDlg says bad first parameter");
    auto* d = dynamic_cast<TDiskParameter*>(disk);
    if (!d) throw base::Exception("TChangeDiskDlg says bad second parameter");
    // Asked once: the container passes the same request on after the file.
    if (d->Handled) return;
    form->Disk = d;
    form->RefreshForm();
    // A throw here leaves Handled false, so the disk would be asked for again.
    if (form->ShowModal() != fw::mrOk) throw EAIUserAbort();
    d->Handled = true;
}

// The download flag chooses which parameter kind is required, and each copy form gets exactly one
// of the two as non-null.
void TDialogManager::PassStatus(TParameter* param, bool download) {
    if (!param) throw IException("%s got a nil PO parameter", {Name()});
    auto* file = dynamic_cast<TFileStatusParameter*>(param);
    auto* net = dynamic_cast<TDownloadStatusParameter*>(param);
    if (!download && !file)
        throw IException("The PO object passed to %s is not a TFileStatusParameter object", {Name()});
    if (download && !net)
        throw IException("The PO object passed to %s is not a TDownloadStatusParameter object", {Name()});
    // Opens the forms if no start-of-copy code came first.
    OpenCopyForms();
    for (TBaseDuringCopyForm* f : copyForms_)
        f->Status(download ? nullptr : file, download ? net : nullptr);
}

void TDialogManager::OpenCopyForms() {
    // Already open: a second start does not make a second set; while none matched, every call
    // builds them again.
    if (!copyForms_.empty()) return;
    for (const auto& entry : DuringCopyFormRegistry()) {
        std::unique_ptr<TBaseDuringCopyForm> form(entry.Make(nullptr));
        // A form made for another manager is deleted at once by the unique_ptr.
        if (form->DM != this) continue;
        PlaceForm(*form, Position, RelativeLeftOffset, RelativeTopOffset);
        form->Show();
        // Ownership passes to copyForms_; CloseCopyForms deletes them.
        copyForms_.push_back(form.release());
    }
    // On the screen before the first file is written, not once the copy leaves time to paint.
    if (!copyForms_.empty()) QCoreApplication::processEvents();
}

void TDialogManager::CloseCopyForms() {
    // Moved out first so copyForms_ is empty while the forms are deleted; the clear makes the
    // moved-from vector surely empty.
    const std::vector<TBaseDuringCopyForm*> forms = std::move(copyForms_);
    copyForms_.clear();
    for (TBaseDuringCopyForm* f : forms)
        delete f; // made by the registry's factory without an owner
}

void TDialogManager::Receive(TInstallContainer* sender, int code, TParameter* param) {
    // The base receiver sees every code before this manager acts on it.
    TBroadcastReceiver::Receive(sender, code, param);
    switch (code) {
    case -980:
        if (ManagerType == dmBeforeInstall) ShowDialogs();
        break;
    case -979:
        if (ManagerType == dmAfterGoodInstall) ShowDialogs();
        break;
    case -978:
        if (ManagerType == dmAfterBadInstall) ShowDialogs();
        break;
    case -987:
        if (ManagerType == dmReboot) ShowDialogs();
        break;
    case -998:
        if (ManagerType == dmDuringCopyFiles) PassStatus(param, false);
        break;
    case -988:
        if (ManagerType == dmDuringCopyFiles) PassStatus(param, true);
        break;
    case -992:
        if (ManagerType == dmDuringCopyFiles && IsWholeCopy(sender)) OpenCopyForms();
        break;
    case -996:
        if (ManagerType == dmDuringCopyFiles && IsWholeCopy(sender)) CloseCopyForms();
        break;
    case -993:
        if (ManagerType == dmChangeDisk) ShowChangeDisk(sender, param);
        break;
    default:
        break;
    }
}

// --- TCustomBaseInstallDlg ---

TCustomBaseInstallDlg::TCustomBaseInstallDlg(std::string name, std::string className, TManagerType kind,
                                             int order, int ownCode)
    : TBroadcastReceiver(std::move(name)), Order(order), className_(std::move(className)), ownCode_(ownCode) {
    // With no manager of that kind the dialog stays unmanaged and shows its page alone when its
    // own code arrives.
    SetDialogManager(DefaultDialogManager(kind));
}

TCustomBaseInstallDlg::~TCustomBaseInstallDlg() {
    // Removes this dialog's registry entries so CollectPages never reads a destroyed dialog.
    RemoveEntriesOf(PageFormRegistry(), this);
    if (manager_) manager_->RemoveDialog(this);
}

void TCustomBaseInstallDlg::SetDialogManager(TDialogManager* manager) {
    if (manager == manager_) return;
    // Joins the new manager before leaving the old one; the same manager again changes nothing.
    if (manager) manager->AddDialog(this);
    if (manager_) manager_->RemoveDialog(this);
    manager_ = manager;
}

void TCustomBaseInstallDlg::Translate() {
    TTranslator* t = MainTranslator();
    if (!form_ || !t) return;
    if (AutoSetFont) {
        // The translator's language is switched only for the fonts and set back even when
        // SetObjectFonts throws.
        if (OverrideMainTranslator) {
            const TDrvnLanguage old = t->TranslateIntoLanguage();
            t->SetTranslateIntoLanguage(TranslateIntoLanguage);
            base::TryFinally([&] { SetObjectFonts(*t, form_); }, [&] { t->SetTranslateIntoLanguage(old); });
        } else {
            SetObjectFonts(*t, form_);
        }
    }
    if (AutoTranslate) {
        // TextLanguage takes the language the translation reports, so a later Translate starts
        // from the page's actual texts.
        TextLanguage = OverrideMainTranslator
                           ? TranslateObjectInto(*t, form_, TextLanguage, TranslateIntoLanguage)
                           : TranslateObject(*t, form_, TextLanguage);
    }
}

void TCustomBaseInstallDlg::AssignDialogProperties() {
    if (!form_) throw KitError("Cannot AssignDialogProperties for %s because the Dialog is Nil", {Name()});
    form_->AutoSetFont = AutoSetFont;
    form_->AutoTranslate = AutoTranslate;
    form_->Container = Parent();
    form_->OverrideMainTranslator = OverrideMainTranslator;
    form_->TranslateIntoLanguage = TranslateIntoLanguage;
    form_->DC = this;
    // The page keeps InstallTheme unless the dialog gives its own picture.
    if (!ThemeBitmap.isNull()) form_->Picture->SetPicture(ThemeBitmap);
    // Last, so the translation covers the settings just put on.
    Translate();
}

bool TCustomBaseInstallDlg::Execute() {
    bool result = false;
    // Only base::Abort is caught and turned into false; any other exception passes on, and
    // OnAfterExecute is skipped.
    try {
        if (OnBeforeExecute) OnBeforeExecute(*this);
        result = ShowDialog();
        QCoreApplication::processEvents();
        if (OnAfterExecute) OnAfterExecute(*this);
    } catch (const base::Abort&) {
        return false;
    }
    return result;
}

bool TCustomBaseInstallDlg::ShowDialog() {
    // A page that need not show counts as passed and opens no window.
    if (!ShouldShow()) return true;
    std::unique_ptr<TBaseFormContainer> host(fw::CreateForm<TBaseFormContainer>(nullptr));
    host->resize(478, 395);
    TBaseInstallForm* page = MakeForm(host->DisplayPanel);
    page->Order = Order;
    form_ = page;
    int result = fw::mrNone;
    base::TryFinally(
        [&] {
            AssignDialogProperties();
            host->AddPage(page);
            result = host->ShowModal();
        },
        [&] { form_ = nullptr; });
    if (result != fw::mrOk) throw EAIUserAbort();
    return true;
}

void TCustomBaseInstallDlg::Receive(TInstallContainer* sender, int code, TParameter* param) {
    TBroadcastReceiver::Receive(sender, code, param);
    // A dialog with a manager is shown through that manager's phase, never by its own code.
    if (!manager_ && code == ownCode_) Execute();
}

// --- TBaseFormContainer ---

TBaseFormContainer::TBaseFormContainer(fw::Component* owner) : fw::Form(owner) {
    SetBorderStyle(fw::BorderStyle::bsDialog);
    DisplayPanel = new fw::Panel(this);
    DisplayPanel->SetAlign(fw::Align::alClient);
    resize(478, 395);
    // The sequence chooses the page and ShowIndex makes it visible.
    sequence_.OnShowPage = [this](int index) { ShowIndex(index); };
}

int TBaseFormContainer::CollectPages() {
    TDialogManager* manager = CurrentDialogManager();
    if (!manager) throw KitError("The current dialog manager is not defined");
    const auto& list = PageFormRegistry();
    // A dialog entry taken for this manager stands for its form: the form's own entry is not shown again.
    std::vector<std::string> withDialog;
    for (const auto& e : list)
        if (e.Dialog && e.Dialog->DialogManager() == manager && e.Dialog->ShouldShow())
            withDialog.push_back(e.FormClass);
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const PageEntry<TBaseInstallForm> entry = PageFormEntry(i);
        if (entry.Dialog) {
            if (entry.Dialog->DialogManager() != manager || !entry.Dialog->ShouldShow()) continue;
        } else if (std::find(withDialog.begin(), withDialog.end(), entry.FormClass) != withDialog.end()) {
            continue;
        }
        TBaseInstallForm* page = entry.Make(DisplayPanel);
        // A plain entry's page is kept only when its own default manager is this one.
        if (!entry.Dialog && page->DM != manager) {
            delete page;
            continue;
        }
        // A dialog's page takes its order, container and settings from the dialog, which also
        // learns its page.
        if (entry.Dialog) {
            page->DC = entry.Dialog;
            page->Container = entry.Dialog->Parent();
            page->Order = entry.Dialog->Order;
            entry.Dialog->SetPageForm(page);
            entry.Dialog->AssignDialogProperties();
        }
        AddPage(page);
    }
    // pages_ is rebuilt in the sorted order so its indices match the sequence's, as CurrentPage
    // and ShowIndex need.
    sequence_.SortByOrder();
    std::vector<TBaseInstallForm*> sorted;
    for (int i = 0; i < sequence_.Count(); ++i)
        sorted.push_back(static_cast<TBaseInstallForm*>(sequence_.Page(i)));
    pages_ = sorted;
    return static_cast<int>(pages_.size());
}

void TBaseFormContainer::AddPage(TBaseInstallForm* page) {
    // Sized to the panel and hidden; only ShowIndex makes a page visible.
    page->SetBounds(0, 0, DisplayPanel->Width(), DisplayPanel->Height());
    page->Hide();
    pages_.push_back(page);
    sequence_.Append(page);
}

TBaseInstallForm* TBaseFormContainer::CurrentPage() const {
    // The const_cast is needed because Current is not const; an index outside the pages gives
    // null.
    const int i = const_cast<PageSequence&>(sequence_).Current();
    return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(i)] : nullptr;
}

void TBaseFormContainer::ShowIndex(int index) {
    // at() throws on an index outside the pages.
    TBaseInstallForm* page = pages_.at(static_cast<std::size_t>(index));
    for (TBaseInstallForm* p : pages_)
        if (p != page) p->Hide();
    SetCaption(page->PageCaption());
    page->PageShow();
}

void TBaseFormContainer::ShowHook() {
    fw::Form::ShowHook();
    // Only the first show starts the sequence; bounds are set again because the panel has its
    // final size only once shown.
    if (started_) return;
    started_ = true;
    for (TBaseInstallForm* p : pages_)
        p->SetBounds(0, 0, DisplayPanel->Width(), DisplayPanel->Height());
    sequence_.Start();
}

void TBaseFormContainer::ResizeHook() {
    fw::Form::ResizeHook();
    for (TBaseInstallForm* p : pages_)
        p->SetBounds(0, 0, DisplayPanel->Width(), DisplayPanel->Height());
}

// A close leaves the modal loop with Cancel (the pages themselves end it with Ok or Abort).
void TBaseFormContainer::CloseQueryHook(bool& canClose) {
    fw::Form::CloseQueryHook(canClose);
    // Only a close that would end with Cancel is turned into the page's Cancel.
    if (!canClose || ModalResult() != fw::mrCancel) return;
    if (TBaseInstallForm* page = CurrentPage()) page->CancelPressed();
    // AbortPages may have changed the result to Abort; while it is still Cancel the window stays.
    canClose = ModalResult() != fw::mrCancel;
}

void TBaseFormContainer::Back() {
    sequence_.Back();
}

void TBaseFormContainer::Next() {
    // Next returns true past the last page, and Ok ends the modal loop.
    if (sequence_.Next()) SetModalResult(fw::mrOk);
}

void TBaseFormContainer::ChangeTab(int index) {
    if (TBaseInstallForm* page = CurrentPage()) page->PageLeave();
    // The asked-for page is sought backwards first, then forwards.
    if (!sequence_.ShowPage(index, PageSequence::Backwards))
        sequence_.ShowPage(index, PageSequence::Forwards);
}

// --- page bases ---

TBaseInstallForm::TBaseInstallForm(fw::Control* parent, std::string caption, TManagerType kind, int order)
    : fw::Panel(parent), DM(DefaultDialogManager(kind)), Order(order) {
    setWindowTitle(QString::fromStdString(caption));
    SetBevelOuter(fw::BevelCut::bvNone);
    resize(470, 368);
    ButtonPanel = new fw::Panel(this);
    ButtonPanel->SetBevelOuter(fw::BevelCut::bvNone);
    ButtonPanel->SetHeight(52);
    ButtonPanel->SetAlign(fw::Align::alBottom);
    auto* bevel = new fw::Bevel(ButtonPanel);
    bevel->SetBounds(0, 0, 470, 2);
    PicturePanel = new fw::Panel(this);
    PicturePanel->SetBevelOuter(fw::BevelCut::bvNone);
    PicturePanel->SetWidth(136);
    PicturePanel->SetAlign(fw::Align::alLeft);
    Picture = new fw::Image(PicturePanel);
    Picture->SetAlign(fw::Align::alClient);
    // Every page starts with the theme picture; AssignDialogProperties replaces it when the dialog
    // has its own.
    Picture->SetPicture(InstallTheme());
    TextPanel = new fw::Panel(this);
    TextPanel->SetBevelOuter(fw::BevelCut::bvNone);
    TextPanel->SetAlign(fw::Align::alClient);

    const auto button = [this](int glid, const std::string& caption, int left) {
        auto* b = new TTranslateBitBtn(ButtonPanel);
        b->GLID = glid;
        b->SetCaption(caption);
        b->SetTabStop(true);
        b->SetBounds(left, 14, 82, 25);
        return b;
    };
    BackBtn = button(4, "< Prije", 180);
    NextBtn = button(5, "Dalje >", 264);
    // Finish shares Next's place at 264 and starts hidden.
    FinishBtn = button(72, "Kraj", 264);
    FinishBtn->Hide();
    CancelBtn = button(6, "Opoziv", 370);
    // Escape presses Cancel.
    CancelBtn->Cancel = true;
    // Return in a page's field goes on, as it does on the buttons.
    NextBtn->Default = true;
    FinishBtn->Default = true;
    BackBtn->OnClick = [this](fw::Component&) { GoBack(); };
    NextBtn->OnClick = [this](fw::Component&) { GoNext(); };
    FinishBtn->OnClick = [this](fw::Component&) { GoNext(); };
    CancelBtn->OnClick = [this](fw::Component&) { CancelPressed(); };
}

TTranslateLabel* TBaseInstallForm::AddText(int glid, const std::string& text, int height) {
    auto* l = new TTranslateLabel(TextPanel);
    l->GLID = glid;
    l->SetAutoSize(false);
    l->SetWordWrap(true);
    l->SetCaption(text);
    l->SetBounds(12, nextTextTop_, 310, height);
    // Each label starts 8 pixels below the previous: the first at 12 with height 40 puts the next
    // at 60.
    nextTextTop_ += height + 8;
    return l;
}

TBaseFormContainer* TBaseInstallForm::Host() const {
    // Null when the page is not inside a wizard; then IsFirstPage and IsLastPage are false and
    // GoNext and GoBack do nothing.
    return dynamic_cast<TBaseFormContainer*>(ParentForm());
}

bool TBaseInstallForm::IsFirstPage() const {
    TBaseFormContainer* host = Host();
    return host && host->Sequence().IsFirstPage();
}

bool TBaseInstallForm::IsLastPage() const {
    TBaseFormContainer* host = Host();
    return host && host->Sequence().IsLastPage();
}

void TBaseInstallForm::AbortPages() {
    // Abort ends the modal loop with a result other than Ok, which ShowDialogs and ShowDialog
    // raise as EAIUserAbort.
    if (fw::Form* f = ParentForm()) f->SetModalResult(fw::mrAbort);
}

void TBaseInstallForm::GoNext() {
    if (TBaseFormContainer* host = Host()) host->Next();
}

void TBaseInstallForm::GoBack() {
    if (TBaseFormContainer* host = Host()) host->Back();
}

void TBaseInstallForm::PageShow() {
    // Shown first: only a visible button can take the focus.
    Show();
    RefreshPage();
}

void TBaseInstallForm::RefreshPage() {
    // Back hides on the first page.
    BackBtn->SetVisible(!IsFirstPage());
    // Focus is taken only when Next is showing and the window is on screen.
    if (NextBtn->isVisibleTo(this) && ParentForm() && ParentForm()->isVisible()) NextBtn->SetFocus();
}

void TBaseInstallForm::CancelPressed() {
    // A no leaves the page as it is.
    if (AskUserAbort()) AbortPages();
}

TBaseDuringCopyForm::TBaseDuringCopyForm(fw::Component* owner, TManagerType kind)
    : fw::Form(owner), DM(DefaultDialogManager(kind)) {}

void TBaseDuringCopyForm::CancelPressed() {
    // The archive checks its flag between blocks; the engine ends the run as a user abort.
    if (AskUserAbort()) SharedCompressor().Abort = true;
    SetModalResult(fw::mrCancel);
}

void TBaseDuringCopyForm::CloseQueryHook(bool& canClose) {
    // The base close query is not called; the form never closes this way.
    CancelPressed();
    canClose = false;
}

TBaseChangeDiskForm::TBaseChangeDiskForm(fw::Component* owner, TManagerType kind)
    : fw::Form(owner), DM(DefaultDialogManager(kind)) {}

void TBaseChangeDiskForm::CancelPressed() {
    // A no leaves the result untouched, so the form stays.
    if (AskUserAbort()) SetModalResult(fw::mrAbort);
}

void TBaseChangeDiskForm::CloseQueryHook(bool& canClose) {
    fw::Form::CloseQueryHook(canClose);
    if (!canClose || ModalResult() != fw::mrCancel) return;
    CancelPressed();
    // Closes only on Abort, which ShowChangeDisk then raises as EAIUserAbort.
    canClose = ModalResult() == fw::mrAbort;
}

} // namespace setup
