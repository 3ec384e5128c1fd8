#include "Domain/Models/LayoutRatios.h"

#include "Domain/Support/JsonNode.h"

const std::array<LayoutRatios::Field, 13>& LayoutRatios::fields()
{
    using namespace Qt::Literals::StringLiterals;
    static const std::array<Field, 13> table{{
        {"quadH"_L1, "quadSplitHRatio"_L1, &LayoutRatios::quadH},
        {"quadV"_L1, "quadSplitVRatio"_L1, &LayoutRatios::quadV},
        {"sixH1"_L1, "sixSplitH1Ratio"_L1, &LayoutRatios::sixH1},
        {"sixH2"_L1, "sixSplitH2Ratio"_L1, &LayoutRatios::sixH2},
        {"sixV"_L1, "sixSplitVRatio"_L1, &LayoutRatios::sixV},
        {"l1r2H"_L1, "leftOneRightTwoHRatio"_L1, &LayoutRatios::l1r2H},
        {"l1r2V"_L1, "leftOneRightTwoVRatio"_L1, &LayoutRatios::l1r2V},
        {"l2r1H"_L1, "leftTwoRightOneHRatio"_L1, &LayoutRatios::l2r1H},
        {"l2r1V"_L1, "leftTwoRightOneVRatio"_L1, &LayoutRatios::l2r1V},
        {"t1b2V"_L1, "topOneBottomTwoVRatio"_L1, &LayoutRatios::t1b2V},
        {"t1b2H"_L1, "topOneBottomTwoHRatio"_L1, &LayoutRatios::t1b2H},
        {"t2b1V"_L1, "topTwoBottomOneVRatio"_L1, &LayoutRatios::t2b1V},
        {"t2b1H"_L1, "topTwoBottomOneHRatio"_L1, &LayoutRatios::t2b1H},
    }};
    return table;
}

LayoutRatios LayoutRatios::decode(const JsonNode& node)
{
    LayoutRatios ratios;
    for (const Field& field : fields())
        ratios.*field.member = node.optionalDouble(QString(field.name));
    return ratios;
}

QJsonObject LayoutRatios::encode() const
{
    QJsonObject object;
    for (const Field& field : fields()) {
        if (const auto& value = this->*field.member)
            object.insert(QString(field.name), *value);
    }
    return object;
}
