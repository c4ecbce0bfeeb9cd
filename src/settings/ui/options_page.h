// SPDX-License-Identifier: GPL-3.0-or-later
// What every page of the options sheet shares: its template number, caption and help topic,
// the exchange between its controls and its fields, the modified mark, the control help, the
// Browse buttons and the helpers that build its controls.
#pragma once

#include <QWidget>
#include <span>
#include <string>

#include "platform/ui_services.h"
#include "platform/window_types.h"
#include "settings/ui/control_help.h"
#include "settings/ui/data_exchange.h"

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

class COptionsPage : public QWidget {
    Q_OBJECT

public:
    // `nIDTemplate` is the page's dialog template number, `nIDCaption` the string of its tab,
    // `nHelpTopic` the help topic of the page. `ui` must outlive the page.
    COptionsPage(UINT nIDTemplate, UINT nIDCaption, unsigned nHelpTopic, IUiServices& ui);

    UINT TemplateId() const { return m_nIDTemplate; }
    QString Caption() const;
    unsigned HelpTopic() const { return m_nHelpTopic; }

    // With `bSaveAndValidate`, the fields take the controls' values, checked in the page's
    // order; at the first value that fails, its message is shown, that control gets the focus
    // (an edit box with its text selected) and the result is false. Without it, the controls
    // show the fields.
    bool UpdateData(bool bSaveAndValidate);

    // Assigns the fields to the settings they came from.
    virtual void Commit() = 0;

    // The help topic of each control that has control help.
    virtual std::span<const SControlHelp> ControlHelpTable() const = 0;

    // The modified mark: set by every change of an edit box's text, every click on a check
    // box, every other choice in a control and every file chosen with Browse.
    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified);

signals:
    // The modified mark changed.
    void ModifiedChanged(bool bModified);

protected:
    // How Browse puts a chosen path into a field.
    enum class EPathUse {
        PLAIN_FILE,       // the path as it is
        COMMAND_LINE,     // quoted as one word when the command-line splitter needs it
        COMMAND_TEMPLATE  // as a command line that also goes through "%" expansion
    };

    // Moves every control's value in the page's order.
    virtual void DoDataExchange(CDataExchange& dx) = 0;

    // The end of every page's constructor: the controls show the fields, from now on changes
    // mark the page modified, and the controls of ControlHelpTable get their help.
    void FinishConstruction();

    // A Browse button: takes the controls' values, asks for a file with `request`, and when
    // one is chosen puts it in place of the whole `field`, marks the page modified and shows
    // the fields again. A cancelled dialog changes nothing.
    void BrowseInto(std::string& field, const SFileDialogRequest& request, EPathUse use);

    // A dialog request with the title and the one filter of the string table's texts.
    static SFileDialogRequest FileRequest(UINT nIDTitle, UINT nIDFilterName, UINT nIDFilterPattern);

    // Builders of the page's controls; texts by string id, controls named by their ids.
    static QGroupBox* AddGroup(QBoxLayout& layout, UINT nIDText);
    static QCheckBox* AddCheck(QBoxLayout& layout, UINT nIDText, UINT nControlId);
    static QLineEdit* AddEdit(QGridLayout& grid, int row, UINT nIDLabel, UINT nControlId);
    static QLineEdit* NewEdit(UINT nControlId);
    static QPushButton* NewButton(UINT nIDText, UINT nControlId);

    IUiServices& m_ui;

private:
    void MarkModifiedOnChanges();

    const UINT m_nIDTemplate;
    const UINT m_nIDCaption;
    const unsigned m_nHelpTopic;
    bool m_bModified = false;
};

// The command-line form of one file path for a command field: the path itself when the
// command-line splitter reads it back as one word unchanged, else the path in single quotes
// (a quote in it written as '\'').
std::string CommandLineForPath(const std::string& path);

// The same for a command template whose "%" sequences are expanded first: every "%" doubled.
std::string CommandTemplateForPath(const std::string& path);
