#pragma once

namespace mirevo {

class Database;
namespace study {
struct RecordedAnswer;
}

// A figure the study session keeps for its pages, and the one owner of it: pages show what it holds.
// The session walks its followers in one list at start-up (load), after each stored answer
// (applyAnswer), after each undo (applyUndo) and after a merge or a scored paper brought many answers at
// once (reload). Each step may throw DbError; the session then tells it and goes on with the next
// follower, so one figure that cannot be read never hides the others.
class SessionFollower
{
public:
    virtual ~SessionFollower() = default;
    virtual void load(Database &db) = 0;
    virtual void applyAnswer(Database &db, const study::RecordedAnswer &recorded) = 0;
    // The answer was taken back: the database already holds what it held before the answer.
    virtual void applyUndo(Database &db, const study::RecordedAnswer &recorded) = 0;
    virtual void reload(Database &db) { load(db); }
};

} // namespace mirevo
