#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// What the translation editor knows of each component class: how it is
// listed, searched and picked, which editor page it opens, which texts are
// loaded and where live changes go. Tree, search and pick test class
// membership (derived classes count); loading and preview compare the exact
// class name, as applying a file does.
namespace catalogue {

// The editor's notebook pages.
enum Page {
    PageReadOnly = 0,
    PageObjects = 1,
    PageSimple = 2,
    PageLists = 3,
    PageRadios = 4,
    PageSearch = 5
};

enum class Listing {
    Components, // the Objekte tree
    Search, // the search result tree
    Untranslated
};

// How the editor's walks take a component: a menu with its items, a list of
// variable texts (TMyVars), or any other component, which the catalogue may
// list. Found once per class, since a search asks it of every component of
// every window.
enum class Role {
    Menu,
    Variables,
    Other
};
Role RoleOf(const QObject* component);

// The category nodes a component goes under, in the order the tree tests
// them; empty for classes that no tree lists.
QStringList Categories(const QObject* component, Listing listing);

// Whether one of the texts that count for the class contains the search
// text (already in lower case).
bool MatchesSearch(const QObject* component, const QString& lowerText);

// Whether a click picks the component among the children under the mouse.
bool IsPickable(const QObject* component);

// Components that hold only a list of texts (the variable lists).
// The caption of the simple classes: a label's or button's text, a group
// box's title, an edit's content, a panel's caption. Applying a file writes
// captions the same way.
void SetSimpleCaption(QObject* component, const QString& caption);

bool IsTextList(const QObject* component);
QStringList TextListStrings(const QObject* component);
void SetTextListString(QObject* component, int index, const QString& text);

// Name markers: read-only ("_ro", any case) and caption held ("_HO").
bool IsReadOnlyName(const QString& name);
bool IsCaptionHeld(const QString& name);

// The component that stands for what was clicked: a radio group for its
// buttons.
QObject* Redirect(QObject* component);

// The texts of a component as the editor loads them (placeholders put in
// by putIn), and the page they go on; PageReadOnly for classes that load
// nothing.
struct Loaded {
    Page page = PageReadOnly;
    QString Caption, Hint, HelpID;
    int CharSet = 1;
    QStringList Rows;
};
using TextMap = std::function<QString(const QString&)>;
Loaded Load(QObject* component, const TextMap& putIn);

// Live preview: each field's change on the loaded component (cls is its
// class name in lower case; texts have their placeholders filled already).
void PreviewCaption(QObject* component, const QString& cls, const QString& text);
void PreviewHint(QObject* component, const QString& cls, const QString& text);
void PreviewCharset(QObject* component, const QString& cls, int charset);
void PreviewHelpID(QObject* component, const QString& cls, const QString& helpID);
void PreviewRow(QObject* component, const QString& cls, int index, const QString& text);

} // namespace catalogue
