#include "Features/FileList/ViewModels/FileCommandFixture.h"

#include "Domain/Support/Localization.h"
#include "Features/ImageConversion/Views/ImageQuickConvertMenu.h"

namespace {

class ImageQuickConvertMenuTest : public FileCommandFixture {};

QStringList actionNames(const QMenu& menu)
{
    QStringList names;
    for (const QAction* action : menu.actions())
        names << action->objectName() + u':' + action->property("symbol").toString();
    return names;
}

} // namespace

TEST_F(ImageQuickConvertMenuTest, ListsTheEncodableFormatsInDisplayOrder)
{
    const ImageQuickConvertMenu basic({}, *model,
                                      ImageEncodingSupport::fromWriterTypeIdentifiers({}));
    EXPECT_EQ(basic.title(), L10n::text("image_convert.menu.quick"));
    EXPECT_EQ(actionNames(basic),
              QStringList({"png:photo.on.rectangle", "jpeg:photo", "pdf:photo.on.rectangle"}));
    const ImageQuickConvertMenu full(
        {}, *model,
        ImageEncodingSupport::fromWriterTypeIdentifiers({"public.heic", "org.webmproject.webp"}));
    EXPECT_EQ(actionNames(full), QStringList({"png:photo.on.rectangle", "jpeg:photo", "heic:photo",
                                              "webp:photo", "pdf:photo.on.rectangle"}));
}

TEST_F(ImageQuickConvertMenuTest, AnAnimationAmongTheFilesOpensTheSheetInstead)
{
    QImage still(4, 4, QImage::Format_RGB32);
    still.fill(Qt::red);
    ASSERT_TRUE(still.save(path("still.png")));
    TestSupport::writeFile(path("moving.gif"),
                           QByteArray::fromHex("47494638396101000100800000000000ffffff"
                                               "2c0000000001000100000202440100"
                                               "2c0000000001000100000202440100"
                                               "3b"));
    const QList<QUrl> files = urls({"still.png", "moving.gif"});
    ImageQuickConvertMenu menu(files, *model, ImageEncodingSupport::fromWriterTypeIdentifiers({}));
    menu.actions().first()->trigger();
    ASSERT_TRUE(waitFor([&] { return model->pendingImageConvert().has_value(); }));
    EXPECT_EQ(model->pendingImageConvert()->urls, files);
    EXPECT_TRUE(queueIsIdle());
    EXPECT_FALSE(QFileInfo::exists(path("still 2.png")));
}
