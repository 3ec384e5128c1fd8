#pragma once

#include "Features/RightSidebar/ViewModels/SelectionStats.h"

#include <QWidget>

#include <optional>

class QLabel;
class UserDefaults;

// The statistics of a multiple selection: how many items, files and folders, the total size, and
// a "computing" row while folder sizes are measured (a spinner alone before any figures).
// Reads "appFontFamily" and "rightSidebarFontSize". Main thread only.
class MultiSelectionStatsView : public QWidget {
    Q_OBJECT
public:
    explicit MultiSelectionStatsView(UserDefaults& defaults, QWidget* parent = nullptr);

    void setStats(const std::optional<SelectionStats>& stats);

    // What the rows say, for tests and accessibility.
    QString itemsText() const;
    QString breakdownText() const;
    QString totalText() const;
    bool isComputingShown() const;
    bool isSpinnerOnly() const;

private:
    void applyFonts();

    UserDefaults& m_defaults;
    QWidget* m_spinner;
    QWidget* m_figures;
    QLabel* m_items;
    QWidget* m_files;
    QLabel* m_filesText;
    QWidget* m_folders;
    QLabel* m_foldersText;
    QLabel* m_totalLabel;
    QLabel* m_total;
    QWidget* m_computing;
    QLabel* m_computingText;
    QLabel* m_unreadable;
};
