#pragma once

#include <QIcon>
#include <QScrollArea>
#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace qvr::widgets {

// A navigation bar: collapsible groups of items with large icons. Groups and items carry
// the caller's ID; a click on an enabled item emits itemClicked with the item's ID.
class NavBar : public QScrollArea {
    Q_OBJECT
public:
    explicit NavBar(QWidget* parent = nullptr);

    // Returns the group's index.
    int addGroup(const QString& caption, int id);
    // Returns the item's index.
    int addItem(int group, const QString& caption, const QIcon& icon, int id);

    int groupCount() const { return int(m_groups.size()); }
    QString groupCaption(int group) const;
    int itemCount() const { return int(m_items.size()); }
    QString itemCaption(int item) const;
    int itemId(int item) const;
    int itemGroup(int item) const;
    bool itemEnabled(int item) const;
    void setItemEnabled(int item, bool enabled);
    void setGroupExpanded(int group, bool expanded);
    // Clicks an item as the user would (disabled items do nothing).
    void clickItem(int item);

    // Small icons beside the captions, because the large ones would not fit the height.
    bool isCompact() const;

signals:
    void itemClicked(int itemId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group {
        QToolButton* header;
        QWidget* body;
        QVBoxLayout* layout;
        int id;
    };
    struct Item {
        QToolButton* button;
        int group;
        int id;
    };
    static void styleItem(QToolButton* button, bool compact);
    int contentHeight(bool compact) const;
    void fitItems();

    std::vector<Group> m_groups;
    std::vector<Item> m_items;
    QVBoxLayout* m_layout;
    bool m_compact = false;
};

} // namespace qvr::widgets
