#pragma once

#include <QIcon>
#include <QScrollArea>
#include <functional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace qvr::widgets {

// A navigation bar: collapsible groups of items with large icons. Groups and items carry
// a tag; a click on an enabled item reports the item's tag.
class NavBar : public QScrollArea {
    Q_OBJECT
public:
    explicit NavBar(QWidget* parent = nullptr);

    // Returns the group's index.
    int addGroup(const QString& caption, int tag);
    // Returns the item's index.
    int addItem(int group, const QString& caption, const QIcon& icon, int tag);

    int groupCount() const { return int(m_groups.size()); }
    QString groupCaption(int group) const;
    int itemCount() const { return int(m_items.size()); }
    QString itemCaption(int item) const;
    int itemTag(int item) const;
    int itemGroup(int item) const;
    bool itemEnabled(int item) const;
    void setItemEnabled(int item, bool enabled);
    void setGroupExpanded(int group, bool expanded);
    // Clicks an item as the user would (disabled items do nothing).
    void clickItem(int item);

    std::function<void(int itemTag)> onLinkClick;

    // Small icons beside the captions, because the large ones would not fit the height.
    bool isCompact() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Group {
        QToolButton* header;
        QWidget* body;
        QVBoxLayout* layout;
        int tag;
    };
    struct Item {
        QToolButton* button;
        int group;
        int tag;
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
