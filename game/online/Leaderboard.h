#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

class Text;

/// The leaderboard window, kept across scenes: a dark background, a loading animation, a frame
/// with the level's title and a close button, the two scrollable tables (LeaderboardAnim on the
/// table object), the no-connection message and the sign-in code panel. Its time formatting
/// serves the result panels too.
///
/// States: closed (nothing shown), loading (dark background and loading animation, from
/// ResetCamera), showing (background, frame, table, close button and title, from
/// ShowLeaderboard); the no-connection message lies over either and takes the window down when
/// it has faded.
class Leaderboard : public Behaviour {
  public:
    static Ref<Leaderboard> instance;

    /// The dark background behind the window.
    Ref<GameObject> leaderboardDB;
    /// The table object: carries LeaderboardAnim and the scroll view.
    Ref<GameObject> leaderboardTable;
    /// Shown while the data is fetched.
    Ref<GameObject> loadingAnim;
    /// The window's frame (the title lies on it).
    Ref<GameObject> leaderboardBorder;
    Ref<GameObject> closeLeadeboardButton;
    /// The no-connection message (carries InternetMessage).
    Ref<GameObject> internetMessage;
    /// The title: "Level " and the level's number.
    Ref<Text> levelText;
    /// The panel that tells the player where to enter the sign-in code.
    Ref<GameObject> loginCodePanel;

    /// Shows the window waiting (dark background and loading animation); hides the frame and
    /// the table.
    void ResetCamera();
    /// Shows the tables of `level` (the table builds its rows as it appears).
    void ShowLeaderboard(int level);
    /// Clears the rows and the manager's lists (when there were any) and closes the window.
    void HideLeaderboard();
    /// Shows the table object.
    void LeaderboardTableActive();
    /// Shows the no-connection message, which fades by itself.
    void ShowInternetMessage();
    /// Shows another short message in the same way (it fades and closes the waiting window).
    void ShowMessage(const std::string& text);

    static constexpr const char* kNoConnectionText =
        "No internet connection\nCheck your connection and try again";
    static constexpr const char* kNoSignInText =
        "Facebook sign-in is not available\nin this version of the game";
    /// Shows the sign-in code panel: the player visits `address` and enters `userCode`.
    void ShowLoginCode(const std::string& userCode, const std::string& address);
    /// Hides the sign-in code panel.
    void HideLoginCode();

    /// A packed level time (minutes x 10000 + seconds x 100 + hundredths) as "m:ss:hh":
    /// 10507 gives "1:05:07", 0 gives "0:00:00".
    static std::string CalculateIntToStringTime(int time);

    /// A level asked for its table: the table once the probe answers, else the message.
    void OpenFromLevel(int level);

    void Awake() override;
    void OnDestroy() override;

  private:
    void BuildWindow();
    void BuildTable(Transform* root);
    void BuildLoginCodePanel(Transform* root);

    Ref<Text> loginCodeText_, loginAddressText_;
};

}  // namespace zv
