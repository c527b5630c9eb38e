#pragma once
// What a node is given as content: its ContentType, ContentSize and content text (the page's
// HTML for a page, the Content attribute for every other kind).

#include <optional>
#include <string>

class CBookNode;

class CNodeContent {
public:
    virtual ~CNodeContent() = default;
    // Called first, with the node about to receive the content.
    virtual void Prepare(CBookNode& node) = 0;
    virtual int GetType() const = 0;
    virtual double GetSize() const = 0;
    virtual std::string GetContent() const = 0;
};

// A page: its HTML; the size is the text's bytes and those of the node's resource folder, or the
// size the caller gives (who knows it without measuring the folder).
class CPageContent : public CNodeContent {
public:
    explicit CPageContent(std::string text, std::optional<double> size = std::nullopt)
        : m_text(std::move(text)),
          m_known(size)
    {
    }
    void Prepare(CBookNode& node) override;
    int GetType() const override { return 0; }
    double GetSize() const override { return m_size; }
    std::string GetContent() const override { return m_text; }

private:
    std::string m_text;
    std::optional<double> m_known;
    double m_size = 0;
};

// A link to an outside address, stored as the course holds it.
class CUrlContent : public CNodeContent {
public:
    explicit CUrlContent(std::string url) : m_url(std::move(url)) {}
    void Prepare(CBookNode&) override {}
    int GetType() const override { return 3; }
    double GetSize() const override { return 0.0; }
    std::string GetContent() const override { return m_url; }

private:
    std::string m_url;
};

// Any kind given by its three values.
class CFixedContent : public CNodeContent {
public:
    CFixedContent(long type, double size, std::string text) : m_nType(type), m_size(size), m_text(std::move(text)) {}
    void Prepare(CBookNode&) override {}
    int GetType() const override { return static_cast<int>(m_nType); }
    double GetSize() const override { return m_size; }
    std::string GetContent() const override { return m_text; }

private:
    long m_nType;
    double m_size;
    std::string m_text;
};
