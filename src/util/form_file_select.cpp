/*
 * Asks the user for a file name in a modal dialog and hands it back as a plain return value.
 * ChooseFileName shows the dialog and runs a local event loop; accept or reject stores the outcome
 * in outputFilename_ and hides the dialog, and the hide ends the loop. The folder tree's current
 * item drives the rest: folderShown copies it to folder_, points the file list at it and sets the
 * drive box. The text typed is joined to folder_ only when OK is pressed.
 */
#include "util/form_file_select.h"

#include "platform/prompter.h"
#include "platform/widget_keyboard.h"
#include "util/file_dialog_rules.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

Form_file_select::Form_file_select(Prompter& prompter, const QString& startFolder, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Form_file_select"));
    setWindowTitle(QStringLiteral("Enter or Select filename"));
    // Its caller waits for it; nothing else of the program takes a click meanwhile (timers still run).
    setWindowModality(Qt::ApplicationModal);

    textFilename_ = new QComboBox(this);
    textFilename_->setObjectName(QStringLiteral("textFilename"));
    textFilename_->setEditable(true);
    // Otherwise Enter in the box would add the typed text to its list.
    textFilename_->setInsertPolicy(QComboBox::NoInsert);
#ifdef Q_OS_WIN
    textFilename_->setEditText(QStringLiteral("c:\\tarvo\\mk3\\"));
#endif

    drive1_ = new QComboBox(this);
    drive1_->setObjectName(QStringLiteral("Drive1"));
    // Mount points can be long; the list opens wide enough, the box keeps to its column.
    drive1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    drive1_->setMinimumContentsLength(16);

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    dirListBox_ = new QTreeView(this);
    dirListBox_->setObjectName(QStringLiteral("DirListBox"));
    dirListBox_->setModel(folders_);
    ShowFocusFrame(dirListBox_);
    dirListBox_->setHeaderHidden(true);
    for (int column = 1; column < folders_->columnCount(); ++column)
        dirListBox_->hideColumn(column);

    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    fileListBox_ = new QListView(this);
    fileListBox_->setObjectName(QStringLiteral("FileListBox"));
    fileListBox_->setModel(files_);
    ShowFocusFrame(fileListBox_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command_OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command_cancel"));
    // A focused auto-default button takes over Enter, so Cancel gives that up and Enter stays with
    // OK.
    cancel->setAutoDefault(false);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Files:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Folders:"), this), 0, 1);
    lists->addWidget(fileListBox_, 1, 0);
    lists->addWidget(dirListBox_, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Drive:"), this), 2, 1);
    lists->addWidget(drive1_, 3, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("File name:"), this));
    layout->addWidget(textFilename_);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    const QFontMetrics metrics = fontMetrics();
    resize(metrics.averageCharWidth() * 100, metrics.lineSpacing() * 30);

    connect(ok, &QPushButton::clicked, this, &Form_file_select::accept);
    connect(cancel, &QPushButton::clicked, this, &Form_file_select::reject);
    // activated comes only from the user's choice. With currentIndexChanged, showDriveOf setting
    // the box would call driveChosen and throw the view from a subfolder back to the drive's root.
    connect(drive1_, &QComboBox::activated, this, &Form_file_select::driveChosen);
    // The selection model comes with setModel, so this connection has to follow it.
    connect(dirListBox_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Form_file_select::folderShown);
    // The folder model reads and sorts folders in the background: the folder shown comes into sight once
    // the levels above it have arrived in their order.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, &Form_file_select::revealFolder);
    connect(folders_, &QFileSystemModel::layoutChanged, this, &Form_file_select::revealFolder);
    connect(folders_, &QFileSystemModel::rowsInserted, this, &Form_file_select::revealFolder);
    // Until the user takes the folder list in hand.
    dirListBox_->viewport()->installEventFilter(this);
    dirListBox_->installEventFilter(this);
    connect(dirListBox_->verticalScrollBar(), &QScrollBar::sliderPressed, this,
            [this] { revealPending_ = false; });
    connect(fileListBox_, &QListView::clicked, this, &Form_file_select::fileClicked);
    connect(fileListBox_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        fileClicked(index);
        accept();
    });

    // The drives are listed and the signals connected before the first folder is set, because
    // setting it runs folderShown, which looks its drive up in that list.
    fillDrives();
    if (!setFolder(startFolder))
        setFolder(QDir::rootPath());
}

Form_file_select::~Form_file_select() = default;

// Returns the complete path, or an empty string when the user cancels. Folder, size and position
// carry over from one call to the next.
QString Form_file_select::ChooseFileName(const QString& proposed) {
    // Asked again while it waits (it cannot be from a click): the first caller keeps the dialog.
    if (waiting_)
        return QString();
    // Set back on leaving the function, by whatever return.
    QScopedValueRollback<bool> waiting(waiting_, true);
    outputFilename_.clear();
    // Only the first showing sizes and centres the dialog; later ones keep what the user made of
    // it. On an 800 by 600 area it gets at most 720 by 540, unless its minimum size hint is
    // larger.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = this->screen()) {
            // Within the screen however large its type, in the middle of it.
            const QRect room = screen->availableGeometry();
            resize(size().boundedTo(room.size() * 0.9).expandedTo(minimumSizeHint()));
            move(room.center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
    if (!proposed.isEmpty()) {
        // A proposed folder that does not exist is passed over: setFolder returns false, the
        // folder shown before stays and the name is still filled in.
        const ProposedPath parts = SplitProposedPath(proposed);
        textFilename_->setEditText(parts.name);
        if (!parts.folder.isEmpty())
            setFolder(parts.folder);
    }
    revealPending_ = true; // now that the list has its size
    revealFolder();
    textFilename_->setFocus();
    textFilename_->lineEdit()->selectAll();
    QEventLoop loop;
    connect(this, &Form_file_select::choiceEnded, &loop, &QEventLoop::quit);
    // If the dialog was already hidden by now, choiceEnded has been and gone, and the loop would
    // wait for a signal that no longer comes.
    if (isVisible())
        loop.exec();
    return outputFilename_;
}

// Makes folder the tree's current item, from which the file list and drive box follow. Returns
// false and changes nothing for an empty text, a path that is no folder or one the model cannot
// find.
bool Form_file_select::setFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QModelIndex index = folders_->index(clean);
    if (!index.isValid())
        return false;
    // Setting the index that is already current emits no currentChanged, so the file list and
    // drive box are brought up to date by a direct call.
    if (dirListBox_->currentIndex() == index)
        folderShown(index);
    else
        dirListBox_->setCurrentIndex(index);
    revealPending_ = true;
    revealFolder();
    return true;
}

// Runs again on every batch the model delivers while revealPending_ is set, since rows arriving
// above the current folder can push it out of sight. It scrolls only when the folder is not wholly
// visible, so a view already in place does not jump.
void Form_file_select::revealFolder() {
    if (!revealPending_)
        return;
    const QModelIndex current = dirListBox_->currentIndex();
    for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
        dirListBox_->expand(above);
    if (!dirListBox_->viewport()->rect().contains(dirListBox_->visualRect(current)))
        dirListBox_->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

// Presses and wheel turns reach the viewport, keys the tree itself, hence the filter on both; the
// scroll bar has its own connection. The event is only noted and goes on to the list as usual.
bool Form_file_select::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        revealPending_ = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// An invalid index, as when the tree loses its current item, leaves folder_ at the last folder
// shown, so accept still has one to join to.
void Form_file_select::folderShown(const QModelIndex& current) {
    if (!current.isValid())
        return;
    folder_ = folders_->filePath(current);
    fileListBox_->setRootIndex(files_->setRootPath(folder_));
    showDriveOf(folder_);
}

void Form_file_select::fileClicked(const QModelIndex& index) {
    // Just the name goes into the box; accept puts folder_ in front of it.
    if (index.isValid())
        textFilename_->setEditText(files_->fileName(index));
}

void Form_file_select::fillDrives() {
    QList<QStorageInfo> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir())
            volumes << volume;
    // The system's root first, then the others by where they are mounted.
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        // Comparing the paths only when both or neither are root keeps this a strict ordering,
        // which std::sort requires.
        if (a.isRoot() != b.isRoot())
            return a.isRoot();
        return a.rootPath() < b.rootPath();
    });
    drive1_->clear();
    for (const QStorageInfo& volume : volumes) {
        const QString root = QDir::toNativeSeparators(volume.rootPath());
        const QString name = volume.name();
        // The text is for reading, such as "/mnt/data  [backup]"; the item's data keeps Qt's own
        // form of the root, which showDriveOf and driveChosen work with.
        drive1_->addItem(name.isEmpty() ? root : root + QStringLiteral("  [") + name + u']',
                         volume.rootPath());
    }
}

void Form_file_select::showDriveOf(const QString& folder) {
    // A volume missing from the list, such as one mounted after it was filled, leaves the box
    // unchanged.
    const int index = drive1_->findData(QStorageInfo(folder).rootPath());
    if (index >= 0)
        drive1_->setCurrentIndex(index);
}

void Form_file_select::driveChosen(int index) {
    // A volume gone or not ready since the list was filled leaves the folder where it was.
    const QString root = drive1_->itemData(index).toString();
    // The box already shows the new choice at this point, so on failure it is set back to the
    // drive of the folder still shown.
    if (!QStorageInfo(root).isReady() || !setFolder(root))
        showDriveOf(folder_);
}

void Form_file_select::accept() {
    fileDialogResult_ = kResultOk;
    const QString typed = textFilename_->currentText();
    // With folder_ "/data", "run.txt" gives "/data/run.txt", while an empty text gives "/data/",
    // which ends in a separator and is refused. After the message the dialog stays open and
    // ChooseFileName keeps waiting.
    const std::optional<QString> path = FileDialogPath(folder_, typed);
    if (!path) {
        prompter_.message(QStringLiteral("Illegal Filename (") + JoinDialogPath(folder_, typed) +
                              QStringLiteral(" ), change Filename and try again"),
                          kAppTitle, PromptButtons::Ok);
        return;
    }
    // Stored before hide(), which ends the wait and lets ChooseFileName return this value.
    outputFilename_ = *path;
    hide();
}

// Escape and the window's close button come here too, through QDialog. The empty name is what
// tells the caller that nothing was chosen.
void Form_file_select::reject() {
    fileDialogResult_ = kResultCancel;
    outputFilename_.clear();
    hide();
}

// The wait ends here and not in accept and reject, so a hide() called from elsewhere cannot leave
// ChooseFileName waiting.
void Form_file_select::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    emit choiceEnded();
}
