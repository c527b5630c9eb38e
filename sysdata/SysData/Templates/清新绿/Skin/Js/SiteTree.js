/*
 * Section tree of the course site (Content/Leftmenu.htm).
 *
 * The tree grows one level at a time: opening a section loads Content/LoadNode<Id>.htm
 * into a hidden frame of this page, and that page calls back into this window:
 *   var oNode = parent.newTreeNode(id, "title as character references", position,
 *                                  hasChildren, "iDefFolder.gif" | "iDefault.gif", true, 1, true);
 *   parent.GetTreeNodeObject(parentId).AddChild(oNode);
 *   parent.GetTreeNodeObject(parentId).LoadEnd();
 * Section pages (Content/ViewContent<Id>.htm) open in the frame named "main" of Index.htm.
 * A list of children calls GotoNode(parentId, childId) of this window.
 * This file stays ASCII: the pages that load it declare gb2312.
 */
(function () {
  "use strict";

  var ROOT_ID = 3;
  var MAIN_FRAME = "main";
  var ICON_FOLDER = "../Images/BookNodeIcon/";

  var TEXT_LOADING = "\u6b63\u5728\u52a0\u8f7d\u2026";
  var TEXT_EMPTY = "\u672c\u8bfe\u7a0b\u6682\u65e0\u680f\u76ee";
  var TEXT_FAILED = "\u680f\u76ee\u52a0\u8f7d\u5931\u8d25\uff0c\u70b9\u51fb\u91cd\u8bd5";
  var TEXT_LOCAL = "\u4ece\u672c\u5730\u6587\u4ef6\u5939\u6253\u5f00\u65f6\uff0c\u6d4f\u89c8\u5668\u4e0d\u5141\u8bb8\u5c55\u5f00\u680f\u76ee\u3002" +
                   "\u8bf7\u901a\u8fc7\u7f51\u7ad9\u670d\u52a1\u5668\u6d4f\u89c8\uff0c\u6216\u4ece\u53f3\u4fa7\u9875\u9762\u7684\u680f\u76ee\u5217\u8868\u8fdb\u5165\u3002";
  var TEXT_EXPAND = "\u5c55\u5f00";
  var TEXT_COLLAPSE = "\u6536\u8d77";

  var nodes = {};
  var selected = null;

  function decodeTitle(text) {
    // Titles arrive as character references; a textarea decodes them without making elements.
    var box = document.createElement("textarea");
    box.innerHTML = String(text);
    return box.value;
  }

  function pageUrl(id) {
    return new URL("ViewContent" + id + ".htm", window.location.href).href;
  }

  function TreeNode(id, title, position, hasChildren, icon) {
    this.id = Number(id);
    this.title = decodeTitle(title);
    this.position = Number(position) || 0;
    this.hasChildren = Number(hasChildren) === 1 || hasChildren === true;
    this.icon = String(icon || (this.hasChildren ? "iDefFolder.gif" : "iDefault.gif"));
    this.children = [];
    this.parentNode = null;
    this.state = this.hasChildren ? "unloaded" : "loaded";
    this.expanded = false;
    this.waiting = [];
    this.item = null;
    this.toggle = null;
    this.group = null;
    this.label = null;
  }

  TreeNode.prototype.AddChild = function (child) {
    if (!(child instanceof TreeNode)) {
      return;
    }
    child.parentNode = this;
    this.children.push(child);
    nodes[child.id] = child;
  };

  TreeNode.prototype.LoadEnd = function () {
    this.children.sort(function (a, b) { return a.position - b.position; });
    this.state = "loaded";
    renderChildren(this);
    setExpanded(this, true);
    var waiting = this.waiting;
    this.waiting = [];
    waiting.forEach(function (done) { done(true); });
  };

  function buildItem(node) {
    var item = document.createElement("li");
    item.className = "tree-node";
    item.setAttribute("role", "treeitem");
    item.setAttribute("data-node-id", String(node.id));

    var row = document.createElement("div");
    row.className = "tree-row";
    item.appendChild(row);

    if (node.hasChildren) {
      var toggle = document.createElement("button");
      toggle.type = "button";
      toggle.className = "tree-toggle";
      toggle.setAttribute("aria-label", TEXT_EXPAND);
      toggle.addEventListener("click", function (event) {
        event.preventDefault();
        if (node.expanded) {
          setExpanded(node, false);
        } else {
          expandNode(node);
        }
      });
      row.appendChild(toggle);
      node.toggle = toggle;
      item.setAttribute("aria-expanded", "false");
    } else {
      var spacer = document.createElement("span");
      spacer.className = "tree-spacer";
      row.appendChild(spacer);
    }

    var label = document.createElement("a");
    label.className = "tree-label";
    label.href = pageUrl(node.id);
    label.target = MAIN_FRAME;
    label.title = node.title;
    var icon = document.createElement("img");
    icon.className = "tree-icon";
    icon.alt = "";
    icon.src = ICON_FOLDER + node.icon;
    label.appendChild(icon);
    var text = document.createElement("span");
    text.className = "tree-title";
    text.textContent = node.title;
    label.appendChild(text);
    label.addEventListener("click", function () {
      select(node);
      if (node.hasChildren && !node.expanded) {
        expandNode(node);
      }
    });
    row.appendChild(label);
    node.label = label;

    if (node.hasChildren) {
      var group = document.createElement("ul");
      group.className = "tree-children";
      group.setAttribute("role", "group");
      group.hidden = true;
      item.appendChild(group);
      node.group = group;
    }
    node.item = item;
    return item;
  }

  function renderChildren(node) {
    var group = node.group;
    if (!group) {
      return;
    }
    group.textContent = "";
    if (node.children.length === 0 && node.id === ROOT_ID) {
      group.appendChild(notice(TEXT_EMPTY, "tree-notice"));
      return;
    }
    node.children.forEach(function (child) {
      group.appendChild(buildItem(child));
    });
  }

  function notice(text, className, onClick) {
    var item = document.createElement("li");
    item.className = className;
    item.textContent = text;
    if (onClick) {
      item.setAttribute("role", "button");
      item.tabIndex = 0;
      item.addEventListener("click", onClick);
    }
    return item;
  }

  function setExpanded(node, expanded) {
    if (!node.group || node.id === ROOT_ID) {
      return;
    }
    node.expanded = expanded;
    node.group.hidden = !expanded;
    node.item.setAttribute("aria-expanded", expanded ? "true" : "false");
    node.item.classList.toggle("is-open", expanded);
    if (node.toggle) {
      node.toggle.setAttribute("aria-label", expanded ? TEXT_COLLAPSE : TEXT_EXPAND);
    }
  }

  function loadChildren(node, done) {
    if (node.state === "loaded") {
      done(true);
      return;
    }
    node.waiting.push(done);
    if (node.state === "loading") {
      return;
    }
    node.state = "loading";
    node.group.hidden = false;
    node.group.textContent = "";
    node.group.appendChild(notice(TEXT_LOADING, "tree-notice is-loading"));

    var loader = document.createElement("iframe");
    loader.className = "tree-loader";
    loader.setAttribute("aria-hidden", "true");
    loader.tabIndex = -1;
    loader.addEventListener("load", function () {
      // The loading page has run its script by now; without LoadEnd it did not reach us.
      window.setTimeout(function () {
        loader.remove();
        if (node.state === "loading") {
          loadFailed(node);
        }
      }, 0);
    });
    loader.src = "LoadNode" + node.id + ".htm";
    document.getElementById("TreeLoader").appendChild(loader);
  }

  function loadFailed(node) {
    node.state = "failed";
    node.children = [];
    node.group.textContent = "";
    if (window.location.protocol === "file:") {
      node.group.appendChild(notice(TEXT_LOCAL, "tree-notice is-error"));
    } else if (node.id === ROOT_ID) {
      node.group.appendChild(notice(TEXT_EMPTY, "tree-notice"));
    } else {
      node.group.appendChild(notice(TEXT_FAILED, "tree-notice is-error", function () {
        node.state = "unloaded";
        expandNode(node);
      }));
    }
    var waiting = node.waiting;
    node.waiting = [];
    waiting.forEach(function (done) { done(false); });
  }

  function expandNode(node, done) {
    loadChildren(node, function (ok) {
      if (ok) {
        setExpanded(node, true);
      }
      if (done) {
        done(ok);
      }
    });
  }

  function revealAncestors(node) {
    for (var up = node.parentNode; up; up = up.parentNode) {
      setExpanded(up, true);
    }
  }

  function select(node) {
    if (selected && selected.item) {
      selected.item.classList.remove("is-selected");
      selected.label.removeAttribute("aria-current");
    }
    selected = node;
    if (node && node.item) {
      node.item.classList.add("is-selected");
      node.label.setAttribute("aria-current", "page");
    }
  }

  function openPage(id) {
    var url = pageUrl(id);
    var frame = null;
    try {
      frame = window.parent !== window ? window.parent[MAIN_FRAME] : null;
    } catch (e) {
      frame = null;
    }
    if (frame) {
      frame.location.href = url;
    } else {
      window.open(url, MAIN_FRAME);
    }
  }

  // Frame-set functions the composed pages call.

  window.newTreeNode = function (id, title, position, hasChildren, icon, visible, kind, enabled) {
    return new TreeNode(id, title, position, hasChildren, icon);
  };

  window.GetTreeNodeObject = function (id) {
    var node = nodes[Number(id)];
    // An unknown id gets a detached node, so a stale loading page cannot break the tree.
    return node || new TreeNode(id, "", 0, 1, "");
  };

  window.GotoNode = function (parentId, childId) {
    var parent = nodes[Number(parentId)];
    if (!parent) {
      openPage(childId);
      return;
    }
    revealAncestors(parent);
    expandNode(parent, function () {
      var child = nodes[Number(childId)];
      if (child && child.item) {
        select(child);
        child.item.scrollIntoView({ block: "nearest" });
      }
      openPage(childId);
    });
  };

  function start() {
    var root = new TreeNode(ROOT_ID, "", 0, 1, "");
    root.group = document.getElementById("SiteTree");
    nodes[ROOT_ID] = root;
    loadChildren(root, function () {});

    var teacher = document.getElementById("TeacherName");
    if (teacher && teacher.textContent.trim() === "") {
      teacher.parentNode.hidden = true;
    }
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start);
  } else {
    start();
  }
})();
