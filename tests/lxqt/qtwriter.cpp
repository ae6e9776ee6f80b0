// What LXQt's own settings programs do to session.conf, through Qt 5 itself:
//   qtwriter save FILE N      N separate saves, each QSettings its own, of Writer/kI=I
//   qtwriter hold FILE SECS   holds FILE.lock as QSettings does: "locked PID" once it does
//   qtwriter crash FILE       takes FILE.lock and ends without releasing it
//   qtwriter read FILE KEY    the value QSettings reads for KEY (GROUP/NAME)
#include <QCoreApplication>
#include <QLockFile>
#include <QSettings>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
	QCoreApplication app(argc, argv);
	if (argc < 3 || (argc < 4 && QString(argv[1]) != "crash"))
		return 2;
	const QString mode = argv[1];
	const QString file = argv[2];
	if (mode == "save") {
		const int n = atoi(argv[3]);
		for (int i = 0; i < n; ++i) {
			QSettings s(file, QSettings::IniFormat);
			s.setValue(QString("Writer/k%1").arg(i), i);
			s.sync();
			if (s.status() != QSettings::NoError)
				return 1;
		}
		return 0;
	}
	if (mode == "hold" || mode == "crash") {
		QLockFile lock(file + ".lock");
		if (!lock.lock())
			return 1;
		printf("locked %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
		fflush(stdout);
		if (mode == "crash")
			_exit(0);
		sleep(static_cast<unsigned>(atoi(argv[3])));
		return 0;
	}
	if (mode == "read") {
		QSettings s(file, QSettings::IniFormat);
		if (!s.contains(argv[3]))
			return 1;
		printf("%s\n", s.value(argv[3]).toString().toUtf8().constData());
		return 0;
	}
	return 2;
}
