#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/online/Players.h"

namespace zv {

class Button;
class Image;
class Sprite;
class Text;
struct FacebookGraphResult;

/// The two tables of the leaderboard window, on the window's table object: each time the table
/// is shown it builds one row per player of the online manager's friends' and global lists (the
/// place or a medal, the profile picture, an hourglass and the time), with the global table on
/// screen first, and fetches every row's picture.
class LeaderboardAnim : public Behaviour {
  public:
    /// Rows a table can hold; a longer list shows its first kMaxRows rows only (the global list
    /// can be longer, since one time item may hold many players).
    static constexpr int kMaxRows = 101;
    /// Height of one row, in canvas units.
    static constexpr float kRowHeight = 150;
    /// The message of the invitation request.
    static constexpr const char* kInviteMessage = "Come play this great game!";

    /// The content objects of the two tables; one is shown at a time.
    Ref<GameObject> globalContainer, friendContainer;
    /// The sign-in button, shown in the friends' table when nobody is signed in.
    Ref<GameObject> fbLoginButton;
    /// The invitation button, placed as one more row after the last friends' row.
    Ref<GameObject> fbInviteButton;
    /// A line in the global table while it has no rows, saying why.
    Ref<Text> globalEmptyNote;
    /// The window's close button.
    Ref<GameObject> closeLeaderboardButton;
    /// The switches to the friends' and the global table.
    Ref<Button> friendButton, globalButton;

    /// The rows of the tables by row index (place - 1), made anew each time the table shows.
    std::vector<Ref<GameObject>> globalTopPositions, friendTopPositions;
    std::vector<Ref<Image>> globalProfileImages, friendProfileImages;
    std::vector<Ref<Text>> globalPlayerTimes, friendPLayerTimes;
    /// The rows on show: the online manager's lists as they were when the rows were built (the
    /// friends' list sorted in place first, so the manager's list is in order too).
    std::vector<Players> globalPlayers, friendPlayers;

    /// Row backgrounds: odd places, even places, the player's own rows.
    std::shared_ptr<Sprite> redBackground, bluBackground, greenBackground;
    std::shared_ptr<Sprite> houreGlass;
    /// Medals of places 1, 2 and 3.
    std::shared_ptr<Sprite> gold, silver, bronze;

    /// The top and bottom edge offsets of the next row of each table.
    Vec2 friendOffsetMax{0, 0}, friendOffsetMin{0, -kRowHeight};
    Vec2 globalOffsetMax{0, 0}, globalOffsetMin{0, -kRowHeight};
    /// The size deltas last set on the two containers.
    Vec2 friendContainerSizeDelta{0, 0}, globalContainerSizeDelta{0, 0};

    /// Whether the table counts someone as signed in: the social client's login by default. The
    /// review scene replaces it to show sample rows without a login.
    std::function<bool()> signedIn;

    /// Shows the other table (when one is shown); the switch of the table on screen is the one
    /// that cannot be pressed.
    void SwitchLeaderboard();
    /// Sign-in from the window: hides the close and sign-in buttons, puts the window in its
    /// waiting state and starts the online manager's sign-in.
    void FbInit();
    /// Opens the invitation request and hides the invite button.
    void FbInvite();
    /// Resets the row offsets, destroys every row and empties the rows on show.
    void ClearOldLeaderboard();

    void OnEnable() override;

  private:
    struct Table;
    Table FriendTable();
    Table GlobalTable();
    bool SignedIn() const;
    // Destroys the rows of an earlier showing that was not cleared before this one.
    void DropRows(std::vector<Ref<GameObject>>& rows);

    void OrderFriends();
    void CreateFriendLeaderboardEntry();
    void CreateGlobalLeaderboardEntry();
    void BuildRows(const Table& table);
    void CalculateFriendLeaderboardOrder();
    void CalculateGlobalLeaderboardOrder();
    void GetFriendPictureUrl(const std::string& id, int place);
    void GetGlobalPictureUrl(const std::string& id, int place);
    void GetPictureUrl(bool friends, const std::string& id, int place);
    Routine FetchFriendProfilePicture(std::string url, int place);
    Routine FetchGlobalProfilePicture(std::string url, int place);
    Routine FetchProfilePicture(bool friends, std::string url, int place);
    void ShowTable(bool friends);

    // Counts the showings and clearings: an answer for rows of an earlier one is dropped.
    unsigned generation_ = 0;
};

}  // namespace zv
