#include "Infrastructure/CloudFolders/CloudStorageClients.h"
#include "Support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A throwaway home with the clients' files as each case writes them; "~" in the paths below
// stands for it.
struct ClientsCase {
    const char* what;
    // Files to write: path, contents ("~" expands to the home in both).
    QList<std::pair<QString, QByteArray>> files;
    // Folders to make.
    QStringList folders;
    // The entries expected: name, folder.
    QList<std::pair<QString, QString>> expected;
};

const char* const kNextcloud = "~/.config/Nextcloud/nextcloud.cfg";
const char* const kMountInfo = "~/mountinfo";

QByteArray nextcloudConfig()
{
    return "[General]\n"
           "clientVersion=3.13.0\n\n"
           "[Accounts]\n"
           "0\\url=https://cloud.example.org\n"
           "0\\dav_user=ann\n"
           "0\\Folders\\1\\localPath=~/Nextcloud/\n"
           "0\\Folders\\1\\targetPath=/\n"
           "0\\FoldersWithPlaceholders\\2\\localPath=~/Work Files\n"
           "1\\url=https://files.example.com:8443/nc\n"
           "1\\webflow_user=a.smith\n"
           "1\\Folders\\1\\localPath=~/Gone\n"
           "1\\Folders\\2\\localPath=relative/folder\n"
           "1\\Folders\\3\\localPath=~/Smith\n"
           "version=2\n";
}

const ClientsCase kCases[] = {
    {"no client set up", {}, {"Nextcloud", "OneDrive", "Dropbox"}, {}},
    {"Nextcloud accounts: folders that exist, told apart within one account",
     {{kNextcloud, nextcloudConfig()}},
     {"Nextcloud", "Work Files", "Smith"},
     {{"Nextcloud (a.smith@files.example.com)", "~/Smith"},
      {"Nextcloud (ann@cloud.example.org, Nextcloud)", "~/Nextcloud"},
      {"Nextcloud (ann@cloud.example.org, Work Files)", "~/Work Files"}}},
    {"a damaged account file adds nothing",
     {{kNextcloud, QByteArray("[Accounts\n0\\Folders\\1\\localPath=\xff") + '\0' + "~/Nextcloud"}},
     {"Nextcloud"},
     {}},
    {"ownCloud, and a folder two clients name is listed once",
     {{"~/.config/ownCloud/owncloud.cfg",
       "[Accounts]\n0\\url=https://oc.example.net\n0\\dav_user=bo\n"
       "0\\Folders\\1\\localPath=~/ownCloud\n0\\Folders\\2\\localPath=~/Shared\n"},
      {kNextcloud, "[Accounts]\n0\\Folders\\1\\localPath=~/Shared\n"}},
     {"ownCloud", "Shared"},
     {{"Nextcloud", "~/Shared"}, {"ownCloud (bo@oc.example.net)", "~/ownCloud"}}},
    {"the Flatpak Nextcloud client",
     {{"~/.var/app/com.nextcloud.desktopclient.nextcloud/config/Nextcloud/nextcloud.cfg",
       "[Accounts]\n0\\url=https://c.example.org\n0\\dav_user=ann\n"
       "0\\Folders\\1\\localPath=~/Cloud\n"}},
     {"Cloud"},
     {{"Nextcloud (ann@c.example.org)", "~/Cloud"}}},
    {"Dropbox personal and business",
     {{"~/.dropbox/info.json",
       R"json({"personal": {"path": "~/Dropbox", "host": 1}, "business": {"path": "~/Dropbox (Acme)"},
           "odd": 5})json"}},
     {"Dropbox", "Dropbox (Acme)"},
     {{"Dropbox", "~/Dropbox"}, {"Dropbox (business)", "~/Dropbox (Acme)"}}},
    {"Dropbox info that is not JSON", {{"~/.dropbox/info.json", "{personal:"}}, {"Dropbox"}, {}},
    {"OneDrive client with its default folder",
     {{"~/.config/onedrive/items.sqlite3", ""}},
     {"OneDrive"},
     {{"OneDrive", "~/OneDrive"}}},
    {"OneDrive client with a sync_dir",
     {{"~/.config/onedrive/config", "# sync_dir = \"~/Old\"\n  sync_dir = \"~/Clouds/Work "
                                    "OneDrive\"\nmonitor_interval = \"300\"\n"}},
     {"OneDrive", "Old", "Clouds/Work OneDrive"},
     {{"OneDrive", "~/Clouds/Work OneDrive"}}},
    {"rclone and GNOME Online Accounts mounts",
     {{kMountInfo,
       "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
       "90 22 0:51 / ~/Google\\040Drive rw,nosuid,nodev shared:60 - fuse.rclone gdrive: "
       "rw,user_id=1000\n"
       "91 22 0:52 / ~/run/gvfs rw,nosuid,nodev shared:61 - fuse.gvfsd-fuse gvfsd-fuse "
       "rw,user_id=1000\n"
       "92 22 0:53 / ~/mnt/box rw shared:62 - fuse.sshfs box:/ rw\n"
       "a malformed line\n"}},
     {"run/gvfs/google-drive:host=gmail.com,user=ann",
      "run/gvfs/onedrive:host=outlook.com,user=ann.b", "run/gvfs/sftp:host=server"},
     {{"Google Drive (ann@gmail.com)", "~/run/gvfs/google-drive:host=gmail.com,user=ann"},
      {"OneDrive (ann.b@outlook.com)", "~/run/gvfs/onedrive:host=outlook.com,user=ann.b"},
      {"rclone (gdrive)", "~/Google Drive"}}},
    {"a gvfs folder that nothing is mounted on is not read",
     {{kMountInfo, "22 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"}},
     {"run/gvfs/google-drive:host=gmail.com,user=ann"},
     {}},
};

class CloudStorageClientsTest : public ::testing::TestWithParam<ClientsCase> {};

} // namespace

TEST_P(CloudStorageClientsTest, FindsTheClientsFolders)
{
    const ClientsCase& c = GetParam();
    auto scratch = TestSupport::makeScratchDir();
    const QString home = QDir(scratch->path()).canonicalPath() + QStringLiteral("/home");
    const auto expand = [&](QString text) { return text.replace(u'~', home); };
    QDir().mkpath(home);
    for (const QString& folder : c.folders)
        QDir().mkpath(home + u'/' + folder);
    for (const auto& [path, contents] : c.files)
        TestSupport::writeFile(expand(path), expand(QString::fromLatin1(contents)).toLatin1());

    const QList<CloudStorageProvider> found = CloudStorageClients::find(
        {home, home + QStringLiteral("/.config"), home + QStringLiteral("/run"),
         home + QStringLiteral("/mountinfo")});

    QList<std::pair<QString, QString>> got;
    for (const CloudStorageProvider& provider : found)
        got.append({provider.name, provider.folder.toLocalFile()});
    QList<std::pair<QString, QString>> expected;
    for (const auto& [name, folder] : c.expected)
        expected.append({name, expand(folder)});
    EXPECT_EQ(got, expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Clients, CloudStorageClientsTest, ::testing::ValuesIn(kCases));
