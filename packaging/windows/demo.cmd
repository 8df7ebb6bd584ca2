@echo off
rem Shows Tovane Monitor at work beside a simulated printer, on this PC.
rem
rem   demo.cmd [FOLDER]
rem
rem FOLDER is where the simulated printer's day is laid out (default: the
rem folder "demo" beside this script; an earlier demo world there is replaced,
rem a folder holding anything else is left alone). The simulator lays out
rem today's orders, the print log and the printer controller's folders there,
rem and a Config.ini that leads the monitor to them: the controller's folders
rem through the local path \\?\FOLDER\net\MINILAB-PC, so no network share is
rem needed. It keeps printing in a minimised window (a step every 4 seconds)
rem while the monitor is open, with FOLDER as its working directory, where it
rem finds Config.ini and writes its daily reports. Closing the monitor stops
rem the simulator. While a demo is still open on FOLDER, a second one refuses
rem and changes nothing there.
setlocal
set "HERE=%~dp0"
set "WORLD=%~1"
if "%WORLD%"=="" set "WORLD=%HERE%demo"

"%HERE%tovane-sim.exe" init "%WORLD%" --force --no-share
if errorlevel 1 goto failed
start "Tovane demo printer" /min "%HERE%tovane-sim.exe" run "%WORLD%" --interval-ms 4000
echo The monitor is open; close its window to end the demo.
start "" /wait /d "%WORLD%" "%HERE%tovane-monitor.exe"
"%HERE%tovane-sim.exe" stop "%WORLD%"
exit /b %errorlevel%

:failed
echo The demo could not lay out its printer in "%WORLD%" (the line above
echo says why; if a demo is still open there, close its monitor first).
pause
exit /b 1
