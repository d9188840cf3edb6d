/*
 * Gathers the texts that separate parts of the game must spell alike, so that a key written in one
 * place is found from another. The members are compile-time constants of one class, used straight
 * from its name. Two macros stamp out the numbered keys, joining the number to the name with ##
 * and into the text with #, and are undefined at the end so that no includer inherits them. Where
 * a text is a saved key, changing it leaves the value stored under the old text unread. The
 * entries are plain char pointers, so == between two of them compares addresses; compare through
 * std::string.
 */
#pragma once

namespace zv {

// Defines, for one level number n, the four key constants LEVEL_n ("Leveln"), LEVEL_n_STARS,
// LEVEL_n_UNLOCKED and LEVEL_n_TIME. The number is written once, so each name and its text agree.
#define ZV_LEVEL_KEYS(n)                                                       \
    static constexpr const char* LEVEL_##n = "Level" #n;                       \
    static constexpr const char* LEVEL_##n##_STARS = "Level" #n "Stars";       \
    static constexpr const char* LEVEL_##n##_UNLOCKED = "Level" #n "Unlocked"; \
    static constexpr const char* LEVEL_##n##_TIME = "Level" #n "Time";

// For one ball number: ZV_BALL_KEY(3) declares BALL_3_UNLOCKED with the text "ball3Unlocked". The
// text starts in lower case, unlike the level keys, and code that builds the key must do the same.
#define ZV_BALL_KEY(n) static constexpr const char* BALL_##n##_UNLOCKED = "ball" #n "Unlocked";

/// The game's shared names: preferences keys, object tags, scene names and resource paths.
/// Code builds per-level and per-ball keys by concatenation ("Level" + n + "Stars"); the numbered
/// entries at the end are the list of valid keys and are not looked up.
class Constants {
  public:
    // There is nothing to construct: the members are static and reached as Constants::NAME.
    Constants() = delete;

    static constexpr const char* FB_FIRST_LOGIN_DONE = "fbFirstLoginDone";
    // Name and text differ here, so a search for uses of the key needs both FB_ID and
    // "facebookId".
    static constexpr const char* FB_ID = "facebookId";
    static constexpr const char* OLD_DATE = "oldDate";
    static constexpr const char* TIMER = "timer";
    /// The reward countdown: 4 hours in seconds.
    static constexpr float ONE_DAY_TIME = 14400.0f;
    static constexpr const char* FIRST_REWARD_DONE = "firstRewardDone";
    // A key of its own, separate from the "LevelnUnlocked" key of each level; setting one does not
    // touch the other.
    static constexpr const char* TOTAL_UNLOCKED_LEVELS = "totalUnlockedLevels";
    static constexpr const char* FIRST_TIME_PLAY = "firstTimePlay";
    // BACKGROUND_1 below has a folder of the same name in its path, but the two strings are
    // independent: renaming the scene leaves that path as it is.
    static constexpr const char* MAIN_MENU_SCENE = "Start";
    /// Canvas units per world unit: the canvas lays its 1920 units over the camera's view,
    /// 20 world units high. Level files and physics speak world units, the builders canvas units.
    static constexpr float CANVAS_UNIT = 96.f;

    // Object tags.
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
    // "ball" is also how "ballShadow", "ballContainer" and "ballStartPos" begin, so a tag must be
    // compared whole; a prefix test would take those for a ball.
    static constexpr const char* BALL_TAG = "ball";
    static constexpr const char* BALL_SHADOW_TAG = "ballShadow";
    static constexpr const char* BALL_CONTAINER_TAG = "ballContainer";
    static constexpr const char* BUMPER_TAG = "bumper";
    static constexpr const char* SPYKE_TAG = "spyke";
    static constexpr const char* WIN_TAG = "win";
    static constexpr const char* GAME_CANVAS_TAG = "gameCanvas";
    static constexpr const char* BALL_START_POS_TAG = "ballStartPos";
    static constexpr const char* LOCK_BALL_TAG = "lockBall";
    static constexpr const char* BROKEN_BALL_TAG = "brokenBall";
    // The same holds for "fire", which begins both "fireShadow" and "fireworcks".
    static constexpr const char* FIRE_TAG = "fire";
    static constexpr const char* FIRE_SHADOW_TAG = "fireShadow";
    static constexpr const char* EXPLOSION_TAG = "explosion";
    // Spelled with "ck" in the name and in the text; a literal typed with another spelling would
    // be a different tag.
    static constexpr const char* FIREWORCKS_TAG = "fireworcks";
    // The text is just "piece", without the ball of its name.
    static constexpr const char* BALL_PIECE_TAG = "piece";
    static constexpr const char* LEVEL_BUTTON_TAG = "levelButton";
    static constexpr const char* SAW_TAG = "saw";
    static constexpr const char* BOMB_TAG = "bomb";
    // This tag and the last part of BOWLING_BALL_PATH read alike but serve apart: one marks an
    // object, the other names a picture.
    static constexpr const char* BOWLING_BALL_TAG = "bowlingBall";
    static constexpr const char* BOOST_BUTTON_TAG = "boostButton";
    static constexpr const char* FAST_REPLAY_BUTTON_TAG = "fastReplayButton";
    static constexpr const char* SCROLL_RECT_TAG = "scrollRect";
    static constexpr const char* SCROLL_CONTAINER_TAG = "scrollContainer";
    // This tag and the next are the only abbreviated ones, so searching for the full words finds
    // the constants but not the texts.
    static constexpr const char* LEFT_MIDDLE_WALL_TAG = "lmw";
    static constexpr const char* RIGHT_MIDDLE_WALL_TAG = "rmw";
    static constexpr const char* GEAR_CONTAINER_TAG = "gearContainer";
    static constexpr const char* TESLA_TAG = "tesla";
    static constexpr const char* MAIN_MENU_BALL_TAG = "mainMenuBall";
    // Listed with the tags although its name lacks the _TAG ending.
    static constexpr const char* FRIEND_PROFILE_PICTURE = "friendProfilePicture";

    // A bare word with no folder, unlike the "Sprites/..." paths that follow.
    static constexpr const char* SELECTED_BALL_SPRITE = "selectedBall";

    // Sprites.
    static constexpr const char* BALL_SHADOW_PATH = "Sprites/Ball/ballShadow";
    // Resource paths start at their top folder, use forward slashes and carry no file extension.
    static constexpr const char* STAR_BALL_PATH = "Sprites/Ball/starBall";
    static constexpr const char* BALL_DROP_SHADOW_PATH = "Sprites/Ball/ballDropShadow";
    static constexpr const char* BOMB_PATH = "Sprites/Ball/bomb";
    static constexpr const char* BOWLING_BALL_PATH = "Sprites/Ball/bowlingBall";
    // Holds a full path like its neighbours, though its name ends in _SPRITE and not _PATH.
    static constexpr const char* BUMPER_SPRITE = "Sprites/Bumper/bumper";

    static constexpr const char* SOUND = "sound";
    static constexpr const char* MUSIC = "music";

    // From here the folder is "Sound/", with a capital; the key "sound" above is a different text.
    static constexpr const char* BOMB_FUSE_PATH = "Sound/bombFuse";
    static constexpr const char* EXPLOSION_PATH = "Sound/explosion";
    // A sprite path again, after the two sound paths.
    static constexpr const char* BACKGROUND_1 = "Sprites/Start/wall_1";

    // Prefabs.
    static constexpr const char* FIRE_PREFAB_PATH = "Prefabs/Fire";
    // Explosion appears three times: the tag "explosion", the sound "Sound/explosion" and this
    // prefab, whose last part has a capital E.
    static constexpr const char* EXPLOSION_PREFAB_PATH = "Prefabs/Explosion";
    static constexpr const char* FIREWORCKS_PREFAB_PATH = "Prefabs/Fireworcks";
    static constexpr const char* BOMB_EXPLOSION_PREFAB_PATH = "Prefabs/BombExplosion";
    // "Sparcks" is part of the resource's name here, as "Fireworcks" is above; the constant and
    // the resource have to change together.
    static constexpr const char* BOMB_SPARCKS_PREFAB_PATH = "Prefabs/BombSparcks";

    // The stored text is "starCont". Go through the constant, since a hand-typed "starCount" would
    // read and write another key.
    static constexpr const char* STAR_COUNT = "starCont";

    static constexpr const char* DAY_COUNT = "dayCount";
    static constexpr const char* COIN_COUNT = "coinCount";
    static constexpr const char* GLASS_BOOST_COUNT = "glassBoostCount";
    static constexpr const char* BOWLING_BALL_BOOST_COUNT = "bowlingBallBoostCount";
    // The text is "bombBostCount", which does not follow the "...BoostCount" pattern of the two
    // keys above, so it cannot be built from that pattern.
    static constexpr const char* BOMB_BOOST_COUNT = "bombBostCount";

    static constexpr const char* UNLOCKED = "unlocked";

    static constexpr const char* LAST_UPLOAD_ID = "lastUploadId";

    // The leaderboard table and its attributes.
    static constexpr const char* ZORVANE_LEADERBOARD = "ZorvaneLeaderboard";
    // The same text as the start of the level keys, but here it names a table attribute; changing
    // the one does not call for changing the other.
    static constexpr const char* LEVEL_ATTRIBUTE_ID = "Level";
    static constexpr const char* TIME_ATTRIBUTE_ID = "Time";
    static constexpr const char* USER_IDS_ATTRIBUTE_ID = "UserIds";

    /// The compiled-in default of the Cognito identity pool (region, colon, pool identifier);
    /// a deployment's settings file gives the real one.
    static constexpr const char* AWS_IDENTITY_POOL_ID =
        "us-east-1:00000000-0000-0000-0000-000000000000";

    // One key beside the per-ball "ballnUnlocked" keys below, not a prefix of them.
    static constexpr const char* UNLOCKED_BALLS = "unlockedBalls";

    // Balls count from 0 to 20, which gives 21 keys, while levels count from 1 to 50, four keys
    // each, which gives 200. A loop over either has to start at the right number.
    ZV_BALL_KEY(0)
    ZV_BALL_KEY(1)
    ZV_BALL_KEY(2)
    ZV_BALL_KEY(3)
    ZV_BALL_KEY(4)
    ZV_BALL_KEY(5)
    ZV_BALL_KEY(6)
    ZV_BALL_KEY(7)
    ZV_BALL_KEY(8)
    ZV_BALL_KEY(9)
    ZV_BALL_KEY(10)
    ZV_BALL_KEY(11)
    ZV_BALL_KEY(12)
    ZV_BALL_KEY(13)
    ZV_BALL_KEY(14)
    ZV_BALL_KEY(15)
    ZV_BALL_KEY(16)
    ZV_BALL_KEY(17)
    ZV_BALL_KEY(18)
    ZV_BALL_KEY(19)
    ZV_BALL_KEY(20)

    ZV_LEVEL_KEYS(1)
    ZV_LEVEL_KEYS(2)
    ZV_LEVEL_KEYS(3)
    ZV_LEVEL_KEYS(4)
    ZV_LEVEL_KEYS(5)
    ZV_LEVEL_KEYS(6)
    ZV_LEVEL_KEYS(7)
    ZV_LEVEL_KEYS(8)
    ZV_LEVEL_KEYS(9)
    ZV_LEVEL_KEYS(10)
    ZV_LEVEL_KEYS(11)
    ZV_LEVEL_KEYS(12)
    ZV_LEVEL_KEYS(13)
    ZV_LEVEL_KEYS(14)
    ZV_LEVEL_KEYS(15)
    ZV_LEVEL_KEYS(16)
    ZV_LEVEL_KEYS(17)
    ZV_LEVEL_KEYS(18)
    ZV_LEVEL_KEYS(19)
    ZV_LEVEL_KEYS(20)
    ZV_LEVEL_KEYS(21)
    ZV_LEVEL_KEYS(22)
    ZV_LEVEL_KEYS(23)
    ZV_LEVEL_KEYS(24)
    ZV_LEVEL_KEYS(25)
    ZV_LEVEL_KEYS(26)
    ZV_LEVEL_KEYS(27)
    ZV_LEVEL_KEYS(28)
    ZV_LEVEL_KEYS(29)
    ZV_LEVEL_KEYS(30)
    ZV_LEVEL_KEYS(31)
    ZV_LEVEL_KEYS(32)
    ZV_LEVEL_KEYS(33)
    ZV_LEVEL_KEYS(34)
    ZV_LEVEL_KEYS(35)
    ZV_LEVEL_KEYS(36)
    ZV_LEVEL_KEYS(37)
    ZV_LEVEL_KEYS(38)
    ZV_LEVEL_KEYS(39)
    ZV_LEVEL_KEYS(40)
    ZV_LEVEL_KEYS(41)
    ZV_LEVEL_KEYS(42)
    ZV_LEVEL_KEYS(43)
    ZV_LEVEL_KEYS(44)
    ZV_LEVEL_KEYS(45)
    ZV_LEVEL_KEYS(46)
    ZV_LEVEL_KEYS(47)
    ZV_LEVEL_KEYS(48)
    ZV_LEVEL_KEYS(49)
    ZV_LEVEL_KEYS(50)
};

#undef ZV_LEVEL_KEYS
#undef ZV_BALL_KEY

}  // namespace zv
