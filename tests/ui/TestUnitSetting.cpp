#include <QtTest>
class TestUnitSetting : public QObject { Q_OBJECT };
QTEST_MAIN(TestUnitSetting)
#include "TestUnitSetting.moc"
