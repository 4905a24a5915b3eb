#pragma once

#include <QObject>

// The census data module: the census database of posts and their holders (alias kcensus).
// One instance for the program (dmCensus), owned by the application and created at start.
class TdmCensus : public QObject
{
    Q_OBJECT
public:
    explicit TdmCensus(QObject *parent = nullptr);
    ~TdmCensus() override;
    TdmCensus(const TdmCensus &) = delete;
    TdmCensus &operator=(const TdmCensus &) = delete;
};

extern TdmCensus *dmCensus;
