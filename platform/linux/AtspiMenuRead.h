#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "AtspiCalls.h"
#include "AtspiConnectionPool.h"
#include "AtspiKeyBinding.h"
#include "AtspiMenuSnapshot.h"
#include "AtspiReply.h"

namespace pellam::platform {

// Reads one application's menu bar in bulk, with many requests in flight. Uses only requests that every
// toolkit's bridge answers safely: the Accessible interface's methods, single property reads, the
// cache's item list, key bindings and extents.
//
// The application's cache, where its toolkit keeps one (GTK's bridge does), gives every element's name,
// role, states and child count in one answer; a menu bar on screen is found in it, else the windows are
// searched. Where an application has several menu bars, the one on screen is read. A read that
// meets a slow application stops and can be resumed: what it already asked for is not asked again.
// Menu entries the application hides are left out where its toolkit tells them by their states (GTK 2
// and 3), with their submenus.
class AtspiMenuRead {
public:
    enum class Outcome {
        read,
        noMenuBar,
        noAnswer, // the connection broke, or a request failed outright
        stalled,  // a request took longer than the timeout; advance again to go on
    };

    AtspiMenuRead(AtspiConnectionPool& pool, std::string busName, std::int32_t pid);
    AtspiMenuRead(const AtspiMenuRead&) = delete;
    AtspiMenuRead& operator=(const AtspiMenuRead&) = delete;

    // Goes on with the read, giving each request up to timeoutUsec, and stalls at deadlineUsec (of
    // AtspiCalls::nowUsec's clock) however quickly the application answers each request.
    Outcome advance(std::uint64_t timeoutUsec, std::uint64_t deadlineUsec = AtspiCalls::noDeadline);

    // After Outcome::read.
    std::shared_ptr<const AtspiMenuSnapshot> snapshot() const { return snapshot_; }
    AtspiKeyBinding::Form keyForm() const { return keyForm_; }

    // Elements read per menu bar at most; far more than any menu the scraper examines.
    static constexpr std::size_t maxNodes = 20000;

private:
    enum class Step { start, connected, surveyed, placing, searching, reading, done };

    struct Candidate {
        std::string path;
        std::size_t frame = 0;
        std::uint64_t states = 0;
        std::optional<atspi::Extents> extents;
    };

    struct SearchNode {
        std::string path;
        std::size_t frame = 0;
        std::uint32_t role = 0;
        std::uint64_t states = 0;
        std::vector<std::string> children;
        bool answered = false;
    };

    // The steps; each queues requests and says what comes next, or ends the read.
    std::optional<Outcome> step();
    void queueIdentity();
    void useDirectConnection();
    void queueSurvey();
    void locateFromCache();
    std::optional<Outcome> search();
    void queueSearchLevel();
    std::optional<Outcome> searchLevel();
    // Asks where the showing menu bars from `from` on are; false when there are none.
    bool queuePlaces(std::size_t from);
    std::optional<Outcome> choose();
    void queueTree();

    // The tree read.
    void visit(const std::string& path, const std::string& parent, int depth);
    void roleKnown(const std::string& path, std::uint32_t role, int depth);
    void arrived(const std::string& path);
    void queueKeyBinding(const std::string& path, int depth);
    void settle(const std::string& path, bool ok);

    void add(const std::string& path, const char* interface, const char* member,
             AtspiCalls::Arguments arguments, AtspiCalls::Reply reply);
    bool onScreen(const Candidate& candidate) const;

    AtspiConnectionPool& pool_;
    const std::string busName_;
    const std::int32_t pid_;
    std::optional<AtspiConnectionPool::Lease> lease_;
    std::optional<AtspiConnectionPool::Lease> direct_; // the application's own connection, when it offers one
    std::unique_ptr<AtspiCalls> calls_;
    Step step_ = Step::start;
    bool failed_ = false;

    AtspiKeyBinding::Form keyForm_ = AtspiKeyBinding::Form::gtk;
    bool marksHidden_ = false; // the toolkit tells hidden menu entries by their states
    std::optional<std::string> directAddress_;
    std::unordered_map<std::string, atspi::CacheItem> cache_;
    std::unordered_map<std::string, std::vector<const atspi::CacheItem*>> cachedChildren_;
    std::vector<std::string> frames_;
    std::vector<std::uint64_t> frameStates_;
    std::vector<SearchNode> level_;
    int searchDepth_ = 0;
    std::vector<Candidate> candidates_;
    bool placed_ = false;

    std::string menuBar_;
    struct Pending {
        int needed = 0;
        bool failed = false;
    };
    std::unordered_map<std::string, AtspiMenuSnapshot::Node> nodes_;
    std::unordered_map<std::string, Pending> pending_;
    // Elements outside the cache whose role, name and children are on their way.
    struct Unread {
        int depth = 0;
        int outstanding = 3;
        std::optional<std::uint32_t> role;
        std::optional<std::string> name;
        std::optional<std::vector<atspi::Reference>> children;
        std::optional<std::uint64_t> states;
    };
    std::unordered_map<std::string, Unread> unread_;
    std::shared_ptr<const AtspiMenuSnapshot> snapshot_;
};

} // namespace pellam::platform
