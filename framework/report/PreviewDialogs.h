#pragma once
// The preview's small windows: jump to a page, change the display, pages to print.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QLabel;

namespace hal::report {

// "Jump to a Report Page": accepts a page number from 1 to the number of pages only.
class JumpDialog : public QDialog {
public:
    JumpDialog(int pageCount, int currentPage, QWidget* parent = nullptr);
    QLineEdit* pageEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* prompt() const { return m_prompt; }
    int page() const;  // 0 unless the text is an acceptable page number

private:
    void check();
    QLineEdit* m_edit;
    QLabel* m_prompt;
    QPushButton* m_ok;
};

// "Change the Report Display": pages across and down.
class DisplayDialog : public QDialog {
public:
    DisplayDialog(int across, int down, QWidget* parent = nullptr);
    QSpinBox* acrossSpin() const { return m_across; }
    QSpinBox* downSpin() const { return m_down; }

private:
    QSpinBox* m_across;
    QSpinBox* m_down;
};

// "Pages to Print": a page selection of up to 255 characters, "1-" and the page count by
// default. Cancel leaves the previous selection in force.
class PagesToPrintDialog : public QDialog {
public:
    PagesToPrintDialog(const QString& current, int pageCount, QWidget* parent = nullptr);
    QLineEdit* pagesEdit() const { return m_edit; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The selection in force after the window closed.
    QString result() const { return m_result; }
    static QString defaultSelection(int pageCount) { return QStringLiteral("1-") + QString::number(pageCount); }

private:
    QLineEdit* m_edit;
    QPushButton* m_reset;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_previous;
    QString m_result;
    int m_pageCount;
};

}  // namespace hal::report
