#pragma once

#include <QDialog>
#include <QString>

class Prompter;
class QComboBox;
class QFileSystemModel;
class QListView;
class QModelIndex;
class QPushButton;
class QTreeView;

// The file name dialog: a name (or a whole path) typed or picked from the files of a folder, the folder
// picked from the folder tree or by its drive (the mounted volumes). Loaded once and only hidden after each
// use, so it keeps its folder and name for the next one.
class Form_file_select : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultOk = 2;
    static constexpr int kResultCancel = 1;

    // The folder list starts at startFolder, the program's own folder.
    Form_file_select(Prompter& prompter, const QString& startFolder, QWidget* parent = nullptr);
    ~Form_file_select() override;

    // Shows the dialog on the proposed path (its folder, when it exists, and its name) and waits, with the
    // program's timers running, until OK or Cancel; returns the complete path chosen, or an empty text.
    QString ChooseFileName(const QString& proposed);

    // The path OK gave, empty after Cancel.
    const QString& outputFilename() const { return outputFilename_; }
    // 2 after OK, 1 after Cancel, 0 before either.
    int FileDialogResult() const { return fileDialogResult_; }
    // The folder the folder list shows.
    const QString& folder() const { return folder_; }
    // Moves the folder list (and the file list) to an existing folder; false, and nothing moves, otherwise.
    bool setFolder(const QString& folder);

    void accept() override; // OK
    void reject() override; // Cancel, Esc and the window's close box

signals:
    void choiceEnded();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void driveChosen(int index);
    void folderShown(const QModelIndex& current);
    void fileClicked(const QModelIndex& index);
    void revealFolder();
    void fillDrives();
    void showDriveOf(const QString& folder);

    Prompter& prompter_;
    QString folder_;
    QString outputFilename_;
    int fileDialogResult_ = 0;
    bool waiting_ = false;
    bool placed_ = false;
    // The folder shown is kept in sight in the folder list while it fills, until the user moves the list.
    bool revealPending_ = false;

    QComboBox* textFilename_ = nullptr;
    QComboBox* drive1_ = nullptr;
    QTreeView* dirListBox_ = nullptr;
    QListView* fileListBox_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QFileSystemModel* files_ = nullptr;
};
