#pragma once
// "Options": the company's own job types, the colours, the tick-box meanings, the default
// times and the pop-up calendar's placement, all in the one OPTIONS record. On OK the values
// other windows use are copied into the program-wide settings just before the record is
// written, so the running program picks them up at once.
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

#include <QString>
#include <array>
#include <map>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace hal::app {

class DiaryData;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct OptionsFormTable {
    explicit OptionsFormTable(ui::DataFormTable table) : m_optionsTable(std::move(table)) {}
    ui::DataFormTable m_optionsTable;
};
}  // namespace detail

class UpdateOPTIONS : private detail::OptionsFormTable, public ui::FormWindow {
public:
    // The request comes from the global request; the caller has read the OPTIONS record.
    explicit UpdateOPTIONS(DiaryData& data, QWidget* parent = nullptr);

    // Opens the window for the request in the global request (change or view): reads the
    // record first; an insert or delete request is refused with "Invalid Request".
    static ui::Response call(DiaryData& data, QWidget* parent);

    // The tick-box rows in the order the window shows them.
    static const std::array<int, 20>& tickBoxRows();

    QTabWidget* tabs() const { return m_tabs; }
    // A control by its object name (field names such as "OPT:UserType1", or "Defaults").
    template <typename T>
    T* control(const QString& name) const
    {
        return findChild<T*>(name);
    }
    // The colour box of an OPTIONS colour field, and the colour it shows (0x00BBGGRR).
    QPushButton* colourBox(int field) const;
    int shownColour(int field) const;
    // The preview: its colour box and the lightened and darkened boxes.
    QPushButton* previewBox() const { return m_previewBox; }
    QFrame* lighterBox() const { return m_lighter; }
    QFrame* darkerBox() const { return m_darker; }
    int previewColour() const { return m_previewColour; }
    QSpinBox* lightnessEntry() const { return m_lightness; }

    // The window's buttons and entry leaving, as the user works them.
    void chooseColour(int field);
    void choosePreviewColour();
    void typeNameLeft(int n);
    void colourDefaults();
    void calendarDefaults();
    void cipherTest();
    void refreshPreview();

    void recordToScreen() override;
    void screenToRecord() override;

protected:
    void recordReady() override;
    bool beforeWrite() override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildTickBoxTab();
    QWidget* buildAdvancedTab();
    QPushButton* makeColourBox(int field, QWidget* parent);
    QLineEdit* makeEntry(int field, int width, QWidget* parent);
    // Asks "Select A Color" starting at `colour`; false when cancelled.
    bool askColour(int& colour);

    QTabWidget* m_tabs;
    std::map<int, QPushButton*> m_colourBoxes;
    QSpinBox* m_lightness = nullptr;
    QPushButton* m_previewBox = nullptr;
    QFrame* m_lighter = nullptr;
    QFrame* m_darker = nullptr;
    int m_previewColour = 0;
    QLineEdit* m_testString = nullptr;
    QDoubleSpinBox* m_positionScaler = nullptr;
    QDoubleSpinBox* m_sizeScaler = nullptr;
};

}  // namespace hal::app
