#pragma once

#include <QPointer>
#include <QWidget>

struct AppContext;
class Form_error_list;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The program's start-up window; it stays open for the whole run and only its Exit button ends it.
class Form_main : public QWidget {
    Q_OBJECT
public:
    enum class LoadResult {
        Running,         // link open, meter identified
        TemplateMissing, // the window stays with its initial texts, without link and without polling
        Cancelled,       // the user cancelled the port selection: the program ends
    };

    explicit Form_main(AppContext& context, QWidget* parent = nullptr);
    ~Form_main() override;

    // The start-up sequence.
    LoadResult load();
    // "ALVERO, " followed by the program's version text.
    static QString MainCaption();
    // The exit sequence (the Exit button): log-in, stop simulation, "?" log-in, then exitRequested.
    void exitProgram();
    void showErrorList();

signals:
    void exitRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QGroupBox* valueFrame(const QString& name, const QString& title, QLineEdit*& box, const QString& boxName,
                          const QString& initial);
    QPushButton* button(const QString& name, const QString& text);
    void buildLayout();
    void identifyMeter();
    void readUserName();

    AppContext& ctx_;
    QLineEdit* txtFlow_ = nullptr;
    QLineEdit* txtTemperature_ = nullptr;
    QLineEdit* txtTotal_ = nullptr;
    QLineEdit* txtElapsedTime_ = nullptr;
    QLineEdit* textCommError_ = nullptr;
    QGroupBox* frameZeroDriftScan_ = nullptr;
    QPushButton* commandZeroCheck_ = nullptr;
    QPushButton* commandSim_ = nullptr;
    QLabel* demoBanner_ = nullptr;
    QTimer* tmrCharts_ = nullptr;
    QPointer<Form_error_list> errorList_;
    bool exiting_ = false;
};
